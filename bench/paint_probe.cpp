// SPDX-License-Identifier: MIT
// Starts one program on the X display and reports how long it took to paint
// its window, and how much memory it holds at that moment:
//
//   korvessa_paint_probe [--snapshot FILE] PROGRAM [ARGUMENTS...]
//   -> "first_frame_ms=212.4 vm_rss_kib=61234 vm_hwm_kib=61302"
//
// --snapshot also writes that first frame, the whole window, to FILE as a
// binary PPM image.
//
// The clock starts just before the program is spawned. The frame counts as
// painted once a top-level window shows both the grey window background and
// the orange face of the reader button at points where the fare box layout
// has nothing else. The program is then ended with SIGTERM. Meant for a
// display without a window manager, where top-level windows are the root's
// children. Judges nothing; the driver script gathers and compares.

#include "x_probe.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using namespace korvessa::bench;

namespace {

long StatusFieldKib(pid_t pid, const std::string& field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0)
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv)
{
    int first = 1;
    const char* snapshot = nullptr;
    if (argc > 2 && std::string(argv[1]) == "--snapshot") {
        snapshot = argv[2];
        first = 3;
    }
    if (argc <= first) {
        std::fprintf(stderr, "usage: %s [--snapshot FILE] PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 2;
    }
    char** program = argv + first;
    Display* display = OpenProbeDisplay();
    if (display == nullptr) {
        std::fprintf(stderr, "paint_probe: cannot open display '%s'\n", XDisplayName(nullptr));
        return 2;
    }

    const Clock::time_point start = Clock::now();
    const pid_t pid = Spawn(program);
    if (pid == 0) {
        std::fprintf(stderr, "paint_probe: cannot start %s\n", program[0]);
        return 2;
    }
    std::vector<Window> mapped;
    const Window painted = WaitForFareBox(display, pid, program[0], mapped);
    if (painted == None)
        return 1;
    const Clock::time_point paintedAt = Clock::now();
    const long rss = StatusFieldKib(pid, "VmRSS");
    const long hwm = StatusFieldKib(pid, "VmHWM");
    const bool snapshotWritten = snapshot == nullptr || WriteSnapshot(display, painted, snapshot);
    EndProgram(display, pid, painted, mapped);
    XCloseDisplay(display);
    if (!snapshotWritten) {
        std::fprintf(stderr, "paint_probe: cannot write the snapshot %s\n", snapshot);
        return 1;
    }

    const double ms = std::chrono::duration<double, std::milli>(paintedAt - start).count();
    std::printf("first_frame_ms=%.1f vm_rss_kib=%ld vm_hwm_kib=%ld\n", ms, rss, hwm);
    return 0;
}
