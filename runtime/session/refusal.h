// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace korvessa {

// The lines with which the start ends where the window cannot be shown, and
// the one way it ends: one line on stderr and status 1, in place of Qt's
// abort, a guessed cause or a wait for ever.

// Names the program in every line; once, before anything below.
void NameRefusingProgram(std::string_view program);

// "Korvessa needs a graphical display, but the X display ":5" cannot be
// reached.", with its newline.
[[nodiscard]] std::string DisplayLine(std::string_view reason);

// "Korvessa: " and the text, on one line with its newline: for what Qt or
// a plugin says, and for what the program says without ending.
[[nodiscard]] std::string ProgramLine(std::string_view text);

// Writes the line, made beforehand, and ends the process with status 1 at
// once, tearing down nothing of what is half set up. Safe in a signal
// handler and on any thread.
[[noreturn]] void EndWithLine(const std::string& line);

// Writes the line, made beforehand; safe in a signal handler.
void WriteLine(const std::string& line);

}  // namespace korvessa
