// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace korvessa {

// Finds out, before the application object exists, whether the window system
// that Qt is about to use can show the window: where it cannot, Qt prints
// several lines and aborts with a core dump, crashes, or waits for ever.
//
// A platform chosen with QT_QPA_PLATFORM or -platform that is neither X nor
// Wayland, such as offscreen, passes; Qt alone can judge it. Otherwise an X
// display (DISPLAY, or -display) passes that answers within 5 s, has the
// screen the name asks for (":0.1" asks for screen 1) and shows true colour
// at 15 bits a pixel or more; so does a Wayland display (WAYLAND_DISPLAY)
// whose socket takes a connection; unless the chosen platform rules one of
// the two out. An X display that takes the connection and does not answer
// within those 5 s ends the process there, with the one line of refusal.h.
//
// Returns an empty text when the program can start; otherwise what is
// missing, as the end of a one-line message: "neither DISPLAY nor
// WAYLAND_DISPLAY is set".
[[nodiscard]] std::string MissingDisplay(int argc, char** argv);

// What was asked for, as the end of the same message, for where Qt fails to
// start it after all: "the platform "eglfs" cannot be started", or, for X and
// Wayland, what MissingDisplay says where no display answers.
[[nodiscard]] std::string PlatformNotStarted(int argc, char** argv);

}  // namespace korvessa
