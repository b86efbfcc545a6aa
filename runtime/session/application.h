// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

class QApplication;

namespace korvessa {

struct Asked;
class StartGuard;
enum class Waiting;

// The command line Qt is given: the program's own, then "-platform" and the
// platform the start settled on, where it settled on one, as the last one
// given wins: "xcb" where the probes chose X over a Wayland display that
// does not answer, otherwise the program's preference where nothing was
// asked for. Lives as long as the application object.
class QtCommandLine {
public:
    QtCommandLine(int argc, char** argv, std::string platform, bool onX);
    // The words point into added_'s texts, which a move leaves where they are.
    QtCommandLine(QtCommandLine&&) = default;
    QtCommandLine& operator=(QtCommandLine&&) = default;
    QtCommandLine(const QtCommandLine&) = delete;
    QtCommandLine& operator=(const QtCommandLine&) = delete;
    int& Count() { return count_; }
    char** Words() { return words_.data(); }
    [[nodiscard]] bool OnX() const { return onX_; }

private:
    std::vector<std::string> added_;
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
