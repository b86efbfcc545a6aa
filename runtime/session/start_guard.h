// SPDX-License-Identifier: MIT
#pragma once

#include "asked.h"
#include "socket_probe.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QString;

namespace korvessa {

// From what was asked to the window's first frame, the guard watches the
// start and is the one way it ends early: with one line on stderr and
// status 1 (refusal.h).
//
// - One deadline, kStartLimit for the whole start, on a thread of its own
//   that waits on the monotonic clock, so that no signal, signal mask or
//   change of the clock defeats it. Its line names the stage that did not
//   finish and, where it can be told, why: no file descriptor to spare, or
//   the display the stage waits on no longer answers. Where no thread can be
//   made, the start ends with the line that says so.
// - One message handler: a fatal message of Qt's or a plugin's is the line.
//   What Qt says from the making of the application object on is held
//   back, as it is no news beside such a line, and goes where it would have
//   gone once the start has ended well. (A Wayland compositor that hangs up
//   early is first taken for one with no screen, and only then found gone.)
// - Nothing else. A crash stays a crash, with its signal and core. Where Qt
//   or Xlib call exit() during the start, the guard ends with the process:
//   its thread is stopped and what it held is passed on.
// One guard at a time.

inline constexpr std::chrono::seconds kStartLimit{20};
// The guard's own share of it: the rest is the program's way from exec to
// the guard, and out again.
inline constexpr std::chrono::seconds kGuardLimit = kStartLimit - std::chrono::seconds(1);

enum class StartStage { Asking, MakingApplication, MakingWindow };

class StartGuard {
public:
    // Starts the deadline and takes over Qt's message handler. Where Qt is
    // to abort at its first warning, no warning is held back.
    explicit StartGuard(const Asked& asked);
    // Where the guard has not ended, as at an exit() during the start:
    // stops the deadline and writes what was held as Qt would have, with
    // nothing of Qt's called any more.
    ~StartGuard();
    StartGuard(const StartGuard&) = delete;
    StartGuard& operator=(const StartGuard&) = delete;

    // The stage the start is in from now on, and the platform it waits on.
    void Enter(StartStage stage, const Platform& platform = {}, const std::string& runtimeDir = {});
    // The application object exists. Where it has no screen, or its scale
    // leaves nothing of the screen to draw on, the start ends with its line.
    void ApplicationCreated();
    // Ends the guard: what was held goes on, and the deadline and the
    // handler are as they were.
    void End();

private:
    struct Held {
        QtMsgType type;
        std::string file;
        int line;
        std::string function;
        std::optional<std::string> category;
        std::string text;
        std::string written;  // as Qt would write it
    };

    void Watch(const std::stop_token& stop);
    [[nodiscard]] std::string LineAtLimit();
    [[nodiscard]] std::string FatalLine(const QString& text);
    void PassOnHeld();
    static void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& text);

    const bool fatalWarnings_;
    const Clock::time_point limit_;
    std::mutex mutex_;  // Qt's own threads may say something too
    std::condition_variable_any wake_;
    StartStage stage_ = StartStage::Asking;
    Platform platform_;
    std::string runtimeDir_;
    bool holding_ = false;
    std::vector<Held> held_;
    QtMessageHandler passOn_ = nullptr;
    bool ended_ = false;
    std::jthread deadline_;  // last: started once the rest is set, stopped first

    static inline std::atomic<StartGuard*> current_{nullptr};
};

}  // namespace korvessa
