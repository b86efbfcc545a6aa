// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <vector>

class QApplication;

namespace korvessa {

struct Asked;
class StartGuard;
enum class Waiting;

// The command line Qt is given: the program's own, and where the probes
// chose X over a Wayland display that does not answer, "-platform xcb" after
// it, as the last one given wins. Lives as long as the application object.
class QtCommandLine {
public:
    QtCommandLine(int argc, char** argv, bool onX);
    int& Count() { return count_; }
    char** Words() { return words_.data(); }
    [[nodiscard]] bool OnX() const { return onX_; }

private:
    std::vector<char*> words_;
    int count_ = 0;
    bool onX_ = false;
};

// Probes the displays that were asked for, under the guard; where none can
// show the window, the start ends with its line. Returns the command line
// for Qt.
[[nodiscard]] QtCommandLine ProbeDisplays(int argc, char** argv, const Asked& asked, StartGuard& guard);

// Creates the application object under the guard. Where Qt cannot start the
// platform, or starts it without a screen, the start ends with the line of
// start_guard.h, naming what was asked for.
[[nodiscard]] std::unique_ptr<QApplication> CreateApplication(QtCommandLine& commandLine, const Asked& asked,
                                                              StartGuard& guard);

// What the window is made on, once the application object exists.
[[nodiscard]] Waiting DisplayInUse(const Asked& asked);

}  // namespace korvessa
