// SPDX-License-Identifier: MIT
#pragma once

// What both probes do on the X display: start a program, find its windows as
// they are mapped, and read their pixels. Meant for a display without a window
// manager, where top-level windows are the root's children.

#include <X11/Xlib.h>

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <vector>

namespace korvessa::bench {

using Clock = std::chrono::steady_clock;

struct Rgb {
    unsigned red = 0, green = 0, blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

struct Sample {
    int x = 0, y = 0;  // window pixels, at 96 dpi
    Rgb colour;
};

// Opens the display and listens for the root's children being mapped and
// unmapped; X errors (a window not yet viewable) are ignored. Null when
// the display cannot be opened.
Display* OpenProbeDisplay();

// The pixel at the sample's point, or nothing where the window cannot be read.
std::optional<Rgb> PixelAt(Display* display, Window window, const Sample& sample);

// Every sample's point shows the sample's colour.
bool Shows(Display* display, Window window, const std::vector<Sample>& samples);

// The main window's grey background and the reader button's orange face, at
// points where the fare box layout has nothing else.
bool ShowsFareBox(Display* display, Window window);

// The top-level windows mapped since the last call are added to `mapped`; those
// unmapped are taken out of it.
void CollectMapped(Display* display, std::vector<Window>& mapped);

// Waits on the display's connection for up to `timeout`.
void WaitForEvents(Display* display, std::chrono::milliseconds timeout);

// Starts the program with the caller's environment; 0 when it cannot. Where
// KORVESSA_BENCH_PROGRAM_CPU names a processor, the program runs on that one
// alone, wherever the probe runs: the benchmarks' one-processor mode.
pid_t Spawn(char** program);

// Waits until a mapped window of the program shows the fare box, and returns
// it; None when the program ends first or 30 s pass (then it is ended).
// Says which on stderr.
Window WaitForFareBox(Display* display, pid_t pid, const char* name, std::vector<Window>& mapped);

// The whole window, or a part of it, as a binary PPM image.
bool WriteSnapshot(Display* display, Window window, const char* path);

// The pixels of a part of the window, for telling whether it changed.
std::vector<unsigned long> AreaPixels(Display* display, Window window, int x, int y, unsigned width,
                                      unsigned height);

// Ends the program with SIGTERM, reaps it, and waits, up to 5 s, until the
// server has let go of its window (None: no wait). The server tears a client
// down when it reads its end, which takes it a few ms; the next program's
// first connection would otherwise wait behind that, and a program that
// connects earlier than another would wait longer.
void EndProgram(Display* display, pid_t pid, Window window, std::vector<Window>& mapped);

}  // namespace korvessa::bench
