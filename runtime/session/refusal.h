// SPDX-License-Identifier: MIT
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace korvessa {

// Every text the start says where the window cannot be shown, in one table
// (refusal.cpp), and the one way the start ends early: one line on stderr
// and status 1, in place of Qt's abort, a guessed cause or a wait for ever.

enum class Refusal {
    Line, Said, Either,  // the line's two forms, and two reasons at once
    NotSet, XDisplay, WaylandDisplay, Platform, Unreachable, Silent, Rejected, NoScreen, TooFewColours,
    NoDescriptor, FewDescriptors, NotStarted, NotStartedSaid, PluginNotLoaded, NothingToDraw,
    StoppedAnswering, NotShown, NotShownAnswering, NoThread, NoScreenReader,
    Asking, MakingApplication, MakingWindow,  // the stages
};

// The text with its blanks, %1, %2 and so on, filled in turn; %0 is the
// program's name.
[[nodiscard]] std::string Say(Refusal text, std::initializer_list<std::string_view> blanks = {});

// Names the program in every line; once, before any line is made.
void NameRefusingProgram(std::string_view program);

// "Korvessa needs a graphical display, but the X display ":5" cannot be
// reached.", for a reason above; "Korvessa: " and the text, for what Qt or a
// plugin says, or the program says without ending. On one line, with its
// newline.
[[nodiscard]] std::string DisplayLine(std::string_view reason);
[[nodiscard]] std::string ProgramLine(std::string_view text);

// Writes the line, made beforehand, with write(2) alone.
void WriteLine(const std::string& line);

// Writes the line and ends the process with status 1 at once, tearing down
// nothing of what is half set up. Safe on any thread.
[[noreturn]] void EndWithLine(const std::string& line);

}  // namespace korvessa
