#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""An X display that misbehaves, for the tests of a program's start: a Unix
socket where X clients look for display N, /tmp/.X11-unix/XN, that

  silent        takes every connection and never answers;
  garbage       answers each connection's setup with bytes that are no X reply;
  once TARGET   passes its first connection on to the real display TARGET, as
                a display that goes away would, and is gone for the next one.

Prints "ready" once the socket takes connections, and runs until it is
killed, or in the last case until the first connection ends.

    fake_x_display.py N silent|garbage|once TARGET
"""

import os
import signal
import socket
import sys
import threading

SOCKET_FOLDER = "/tmp/.X11-unix"


def listen(number):
    path = f"{SOCKET_FOLDER}/X{number}"
    os.makedirs(SOCKET_FOLDER, mode=0o1777, exist_ok=True)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(16)
    print("ready", flush=True)
    return listener, path


def pump(source, sink):
    try:
        while data := source.recv(65536):
            sink.sendall(data)
    except OSError:
        pass
    for end in (source, sink):
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def main():
    number, mode = sys.argv[1], sys.argv[2]
    # Killed, it takes its socket with it.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    listener, path = listen(number)
    try:
        if mode == "once":
            client, _ = listener.accept()
            listener.close()
            os.unlink(path)
            server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
            server.connect(f"{SOCKET_FOLDER}/X{sys.argv[3].lstrip(':')}")
            back = threading.Thread(target=pump, args=(server, client))
            back.start()
            pump(client, server)
            back.join()
            return
        kept = []
        while True:
            client, _ = listener.accept()
            kept.append(client)
            if mode == "garbage":
                client.recv(4096)
                # A setup reply would start with 0, 1 or 2; the length
                # announced then is never sent.
                client.sendall(b"\x01\x00\x0b\x00\x00\x00\xff\xffnot an X reply")
    finally:
        if os.path.exists(path):
            os.unlink(path)


if __name__ == "__main__":
    main()
