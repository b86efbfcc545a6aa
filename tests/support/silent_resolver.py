#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""A name server that takes every question and never answers, on the
loopback of a network namespace of its own (never_resolved.sh): brings the
loopback up, listens on 127.0.0.1 port 53, prints "ready", and ends with its
parent."""

import ctypes
import fcntl
import signal
import socket
import struct

SIOCGIFFLAGS, SIOCSIFFLAGS, IFF_UP = 0x8913, 0x8914, 0x1
PR_SET_PDEATHSIG = 1


def main():
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)
    control = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    request = struct.pack("16sh", b"lo", 0)
    flags = struct.unpack("16sh", fcntl.ioctl(control, SIOCGIFFLAGS, request))[1]
    fcntl.ioctl(control, SIOCSIFFLAGS, struct.pack("16sh", b"lo", flags | IFF_UP))
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind(("127.0.0.1", 53))
    print("ready", flush=True)
    while True:
        server.recvfrom(512)


if __name__ == "__main__":
    main()
