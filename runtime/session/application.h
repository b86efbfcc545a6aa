// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string_view>

class QApplication;
class QWidget;

namespace korvessa {

// The start of a program, from what was asked to the window's first frame,
// in two calls. Every start ends in the window or, within kStartLimit, in
// one line on stderr and status 1 (start_guard.h): never Qt's abort on a
// guess, nor a wait for ever; a bus that does not answer costs the screen
// reader, and says so in one line.

// Reads what was asked, starts the guard, sets the session's environment,
// chooses the platform whose display can show the window, and makes the
// application object on it. `program` names the program in every line.
// Call it once, first thing but for SecureStandardStreams().
[[nodiscard]] std::unique_ptr<QApplication> StartApplication(int argc, char** argv, std::string_view program);

// Ends the start's guard once the window has drawn its first frame.
void EndStartAtFirstFrame(QWidget& window);

}  // namespace korvessa
