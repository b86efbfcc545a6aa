// SPDX-License-Identifier: MIT
#pragma once

#include "asked.h"

#include <chrono>
#include <string>
#include <sys/un.h>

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

// Connects to the X display without a bound of its own (the caller's
// deadline bounds it) and to a Wayland display with kWaylandAnswer. Where
// nothing can show the window, `problem` is the end of a one-line message:
// "neither DISPLAY nor WAYLAND_DISPLAY is set".
[[nodiscard]] DisplayChoice ChooseDisplay(const Asked& asked);

// What was asked for, as the end of the same message, for where Qt fails to
// start it after all: "the platform "eglfs" cannot be started", or, for X and
// Wayland, what ChooseDisplay says where no display answers.
[[nodiscard]] std::string PlatformNotStarted(const Asked& asked);

// "the X display ":5"" and the like, for the lines that name a display.
[[nodiscard]] std::string NamedX(const std::string& display);
[[nodiscard]] std::string NamedWayland(const std::string& display);

// The local sockets an X display listens on, prepared beforehand so that a
// signal handler can tell whether the display is still there.
struct XDisplaySockets {
    bool local = false;  // a display on this machine, which the sockets name
    sockaddr_un abstract{};
    sockaddr_un path{};
};
[[nodiscard]] XDisplaySockets XSocketsOf(const std::string& display);

// Whether a fresh connection to the local display is refused or finds no
// socket: the display has gone. False where it cannot tell, such as for a
// display over the network or with no descriptor to spare. Safe in a signal
// handler.
[[nodiscard]] bool XDisplayGone(const XDisplaySockets& sockets);

}  // namespace korvessa
