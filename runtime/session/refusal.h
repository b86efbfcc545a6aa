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

// While it lives, stderr (descriptor 2) goes into a pipe, and the lines above
// still reach the stderr the program was given: for a library that writes
// its reasons there itself. What was written is read with Take().
class CapturedStandardError {
public:
    CapturedStandardError();
    ~CapturedStandardError();
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;
    // What was written so far; empty where nothing could be captured.
    [[nodiscard]] std::string Take();

private:
    int saved_ = -1;
    int pipe_[2] = {-1, -1};
};

}  // namespace korvessa
