// SPDX-License-Identifier: MIT
#pragma once

#include "asked.h"

#include <chrono>
#include <functional>
#include <string>
#include <sys/socket.h>

namespace korvessa {

// Finds out, before Qt connects, whether the window system Qt is about to
// use can show the window: where it cannot, Qt prints several lines and
// aborts with a core dump, crashes, or waits for ever.
//
// A platform asked for that is neither X nor Wayland, such as offscreen,
// passes; Qt alone can judge it. An X display passes that answers, has the
// screen the name asks for (":0.1" asks for screen 1) and shows true colour
// at 15 bits a pixel or more. A Wayland display passes whose socket takes a
// connection and answers its first request within kWaylandAnswer.

// Time a Wayland compositor, which runs on the same machine, has to answer.
inline constexpr std::chrono::seconds kWaylandAnswer{3};

struct DisplayChoice {
    std::string problem;  // empty where the window can be shown
    bool onX = false;     // Qt is to take X: the Wayland display it would try first does not answer
};

// Connects to a Wayland display with kWaylandAnswer as its bound, and to the
// X display without one of its own: `beforeX` is called first, for the
// caller to bound it. Where nothing can show the window, `problem` is the
// end of a one-line message: "neither DISPLAY nor WAYLAND_DISPLAY is set".
[[nodiscard]] DisplayChoice ChooseDisplay(const Asked& asked, const std::function<void()>& beforeX);

// What was asked for, as the end of the same message, for where Qt fails to
// start it after all: "the platform "eglfs" cannot be started", or, for X and
// Wayland, what ChooseDisplay says where no display answers.
[[nodiscard]] std::string PlatformNotStarted(const Asked& asked);

// "the X display ":5"" and the like, for the lines that name a display.
[[nodiscard]] std::string NamedX(const std::string& display);
[[nodiscard]] std::string NamedWayland(const std::string& display);

// Where a display listens, found out beforehand (a host name looked up, a
// path made), so that a signal handler or the guard's own thread can ask it
// again at any moment.
struct DisplaySocket {
    bool wayland = false;  // else X
    int count = 0;         // of the addresses below, tried in turn
    sockaddr_storage addresses[2]{};
    socklen_t sizes[2]{};
};
// libxcb's places: a local display (":N", "unix:N") at the abstract socket,
// then at the path; "host:N" at TCP port 6000 + N of the host. None for
// names it cannot place.
[[nodiscard]] DisplaySocket XSocketOf(const std::string& display);
// libwayland-client's place: an absolute path as it is, any other name in
// the runtime folder.
[[nodiscard]] DisplaySocket WaylandSocketOf(const std::string& display, const std::string& runtimeDir);

enum class DisplayAnswer { Answers, Silent, Gone, Unknown };

// Opens a fresh connection and sends the first request (an X connection
// setup, a Wayland sync) and waits up to `bound` for anything back: Gone
// where every address refuses the connection or has no socket, Unknown
// where it cannot tell (no descriptor to spare, no address). Only system
// calls that a signal handler may make.
[[nodiscard]] DisplayAnswer AskDisplay(const DisplaySocket& display, std::chrono::milliseconds bound);

}  // namespace korvessa
