# SPDX-License-Identifier: MIT
"""Starts the built program on the caller's X display and looks at it from
the outside, as a person's desktop would: finds its window with xdotool,
measures it with xwininfo, and takes its pixels with ImageMagick's import.
The desktop tests use it under desktop_session.sh."""

import os
import re
import subprocess
import time


def wait_for(what, probe, timeout=10.0):
    """Calls probe until it returns something true, and returns that.
    Fails, naming `what`, when that takes longer than `timeout` seconds."""
    deadline = time.monotonic() + timeout
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise AssertionError(f"gave up after {timeout:g} s waiting for {what}")
        time.sleep(0.05)


def end_process(process, timeout, ask=None):
    """Ends a child process that may still run: asks it to end (`ask`, or
    SIGTERM), waits up to `timeout` seconds, then kills it, and reaps it."""
    if process.poll() is not None:
        return
    (ask or process.terminate)()
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Stops:
    """A context manager whose stop() runs on leaving."""

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def xdotool(*args):
    return subprocess.run(["xdotool", *map(str, args)], check=True,
                          capture_output=True, text=True).stdout


class Program(Stops):
    """The program, started with extra environment variables, as a context
    manager that ends it on leaving."""

    def __init__(self, path, **environment):
        self.process = subprocess.Popen([path], env=dict(os.environ, **environment))
        self.window = wait_for("the program's window titled Korvessa", self._first_window)

    def _first_window(self):
        if self.process.poll() is not None:
            raise AssertionError(f"the program ended with status {self.process.returncode} before showing a window")
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid),
                                "--name", "^Korvessa$"], capture_output=True, text=True).stdout.split()
        return int(found[0]) if found else None

    def stop(self):
        end_process(self.process, timeout=5)


def client_size(window):
    """Width and height of a window's client area, in device pixels."""
    info = subprocess.run(["xwininfo", "-id", str(window)], check=True, capture_output=True, text=True).stdout
    width = int(re.search(r"^\s*Width: (\d+)", info, re.M).group(1))
    height = int(re.search(r"^\s*Height: (\d+)", info, re.M).group(1))
    return width, height


class Image:
    """An RGB picture read from a binary PPM (P6, 8 bits a channel)."""

    def __init__(self, ppm):
        magic, width, height, maximum, self.data = ppm.split(maxsplit=4)
        if magic != b"P6" or maximum != b"255":
            raise ValueError("not an 8-bit binary PPM")
        self.width, self.height = int(width), int(height)

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def __eq__(self, other):
        return (self.width, self.height, self.data) == (other.width, other.height, other.data)


def screenshot(window):
    """The window's client area as the X server shows it, once two captures
    in a row agree (so that the window has finished painting)."""
    def capture():
        return Image(subprocess.run(["import", "-window", str(window), "-depth", "8", "ppm:-"],
                                    check=True, capture_output=True).stdout)
    previous = capture()
    for _ in range(50):
        time.sleep(0.1)
        current = capture()
        if current == previous:
            return current
        previous = current
    raise AssertionError(f"window {window} kept changing for 5 s; no steady picture to measure")
