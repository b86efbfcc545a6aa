// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace korvessa {

// How the program ends where it cannot show its window: one line on stderr,
// "Korvessa needs a graphical display, but the X display ":5" cannot be
// reached.", and status 1, in place of Qt's abort with a core dump, a crash
// or a wait for ever.

// Names the program in the line; once, before anything below.
void NameRefusingProgram(std::string_view program);

// Writes the line for the reason and ends the process at once, tearing down
// nothing of what is half set up.
[[noreturn]] void Refuse(std::string_view reason);

// While it lives, a call that can wait for ever, such as connecting to a
// server that takes the connection and never answers, has `seconds` to
// return; then the process ends with the line for `reason`. One at a time.
class RefusalDeadline {
public:
    RefusalDeadline(unsigned seconds, std::string_view reason);
    ~RefusalDeadline();
    RefusalDeadline(const RefusalDeadline&) = delete;
    RefusalDeadline& operator=(const RefusalDeadline&) = delete;
};

// While it lives, a fatal message of Qt's ends the process with the line for
// `reason` instead of Qt's abort; so does a thread that Qt cannot start, as
// without the thread that reads the X connection no window ever shows; and
// so does a crash, as Qt's X platform reads the replies of a server that has
// just gone as if they had come. Qt's other messages are held back
// meanwhile, as what Qt says on its way to a fatal message is no news beside
// the line; at the end they go where they would have gone, in order. For the
// creation of the application object, and one at a time.
class QtFailuresRefused {
public:
    explicit QtFailuresRefused(std::string reason);
    ~QtFailuresRefused();
    QtFailuresRefused(const QtFailuresRefused&) = delete;
    QtFailuresRefused& operator=(const QtFailuresRefused&) = delete;
};

}  // namespace korvessa
