// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace korvessa {

// Finds out, before the application object exists, whether the window system
// that Qt is about to use can be reached: Qt itself prints several lines and
// aborts with a core dump when it cannot connect.
//
// A platform chosen with QT_QPA_PLATFORM or -platform that needs no display,
// such as offscreen, always passes. Otherwise an X display (DISPLAY, or
// -display) that accepts a connection passes, and so does a Wayland display
// (WAYLAND_DISPLAY) whose socket does, unless the chosen platform rules one
// of the two out.
//
// Returns an empty text when the program can start; otherwise what is
// missing, as the end of a one-line message: "neither DISPLAY nor
// WAYLAND_DISPLAY is set".
[[nodiscard]] std::string MissingDisplay(int argc, char** argv);

}  // namespace korvessa
