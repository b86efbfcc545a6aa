#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A display or bus that misbehaves, for the tests of a program's start: a
Unix socket where X clients look for display N, /tmp/.X11-unix/XN (with
"auto", the first N from 4500 that no server and no other fake holds, taken
with its lock file /tmp/.XN-lock as X servers take it), or at PATH (a
Wayland display's or a D-Bus bus's socket), that

  silent         takes every connection and never answers;
  full           takes no connection at all: its backlog is full, as a daemon's
                 that has stopped accepting;
  garbage        answers each connection's setup with bytes that are no X reply;
  authenticated  answers a D-Bus handshake's first line with OK, then never
                 another word;
  hang-up        answers its first connection's first request, as a
                 compositor would a quick check, and hangs up every later one
                 once it has read from it;
  once TARGET    passes its first connection on to the real display TARGET, as
                 a display that goes away would, and is gone for the next one;
  stall TARGET   passes its first connection on to TARGET, and takes every
                 later one without ever answering, as a display that answers a
                 quick check and then stalls;
  slow S TARGET  passes every connection on to TARGET, each reply S seconds
                 late, as a display forwarded over a slow link.

Prints "ready" once the socket takes connections, followed by ":N" for a
display, and runs until it is killed, or with "once" until the first
connection ends.

    fake_socket.py auto|N|PATH MODE [ARG...]
"""

import array
import os
import queue
import signal
import socket
import sys
import threading
import time

SOCKET_FOLDER = "/tmp/.X11-unix"


def free_number():
    """Takes the lock file of the first display number no one holds."""
    for number in range(4500, 5000):
        lock = f"/tmp/.X{number}-lock"
        if os.path.exists(f"{SOCKET_FOLDER}/X{number}"):
            continue
        try:
            os.close(os.open(lock, os.O_CREAT | os.O_EXCL | os.O_WRONLY, 0o444))
        except FileExistsError:
            continue
        return str(number), lock
    sys.exit("no free display number")


def fill_backlog(path, listener):
    """Connects to the listener until it takes no more: connections it never
    accepts fill its backlog, and the next connect says EAGAIN."""
    kept = []
    while True:
        end = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        end.setblocking(False)
        try:
            end.connect(path)
        except BlockingIOError:
            end.close()
            return kept
        kept.append(end)


def listen(where, backlog=16):
    lock = None
    if where == "auto":
        where, lock = free_number()
    if where.startswith("/"):
        path, shown = where, ""
    else:
        path, shown = f"{SOCKET_FOLDER}/X{where}", f" :{where}"
        os.makedirs(SOCKET_FOLDER, mode=0o1777, exist_ok=True)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(path)
    listener.listen(backlog)
    print("ready" + shown, flush=True)
    return listener, path, lock


def receive(source):
    """A chunk and the descriptors that came with it, as an X server passes
    them (MIT-SHM segments, DRI3 buffers)."""
    data, fds, _, _ = socket.recv_fds(source, 65536, 16)
    return data, fds


def send(sink, data, fds):
    if fds:
        sent = sink.sendmsg([data], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, array.array("i", fds))])
        for fd in fds:
            os.close(fd)
        data = data[sent:]
    sink.sendall(data)


def hang_up(*ends):
    for end in ends:
        try:
            end.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def pump(source, sink):
    try:
        while (chunk := receive(source))[0]:
            send(sink, *chunk)
    except OSError:
        pass
    hang_up(source, sink)


def pump_late(source, sink, delay):
    """Passes each chunk on `delay` seconds after it came, as a link with that
    latency would: chunks that come together stay together."""
    chunks = queue.Queue()

    def send_late():
        while (chunk := chunks.get()) is not None:
            came, data, fds = chunk
            time.sleep(max(0.0, came + delay - time.monotonic()))
            try:
                send(sink, data, fds)
            except OSError:
                break
        hang_up(source, sink)

    sender = threading.Thread(target=send_late, daemon=True)
    sender.start()
    try:
        while (chunk := receive(source))[0]:
            chunks.put((time.monotonic(), *chunk))
    except OSError:
        pass
    chunks.put(None)
    sender.join()


def pass_on(client, target, delay=0.0):
    """Pumps both ways between the client and the real display, in threads."""
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    path = f"{SOCKET_FOLDER}/X{target.lstrip(':')}"
    # Where libxcb looks first: the abstract socket, then the path.
    try:
        server.connect("\0" + path)
    except OSError:
        server.connect(path)
    if delay:
        back = threading.Thread(target=pump_late, args=(server, client, delay), daemon=True)
    else:
        back = threading.Thread(target=pump, args=(server, client), daemon=True)
    back.start()
    forth = threading.Thread(target=pump, args=(client, server), daemon=True)
    forth.start()
    return back, forth


def main():
    where, mode = sys.argv[1], sys.argv[2]
    # Killed, it takes its socket with it.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    listener, path, lock = listen(where, 0 if mode == "full" else 16)
    try:
        if mode == "full":
            kept = fill_backlog(path, listener)
            signal.pause()
        if mode == "once":
            client, _ = listener.accept()
            listener.close()
            os.unlink(path)
            for thread in pass_on(client, sys.argv[3]):
                thread.join()
            return
        kept = []
        connections = 0
        while True:
            client, _ = listener.accept()
            kept.append(client)
            connections += 1
            if mode == "garbage":
                client.recv(4096)
                # A setup reply would start with 0, 1 or 2; the length
                # announced then is never sent.
                client.sendall(b"\x01\x00\x0b\x00\x00\x00\xff\xffnot an X reply")
            elif mode == "authenticated":
                client.recv(4096)
                client.sendall(b"OK 0123456789abcdef0123456789abcdef\r\n")
            elif mode == "hang-up":
                client.recv(4096)
                if connections == 1:
                    client.sendall(b"\x02\x00\x00\x00\x00\x00\x0c\x00\x00\x00\x00\x00")
                else:
                    hang_up(client)
            elif mode == "stall" and connections == 1:
                pass_on(client, sys.argv[3])
            elif mode == "slow":
                pass_on(client, sys.argv[4], float(sys.argv[3]))
    finally:
        for left in (path, lock):
            if left and os.path.exists(left):
                os.unlink(left)


if __name__ == "__main__":
    main()
