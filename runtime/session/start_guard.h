// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>

class QWidget;

namespace korvessa {

struct Asked;
struct SessionEnvironment;

// From the probes of the displays to the window's first frame, the guard
// watches the start, knows which stage it is in, and is the only place that
// ends it early: with one line on stderr and status 1 (refusal.h).
//
// - One deadline for the whole start, on a thread of its own that waits on
//   the monotonic clock, so that no signal mask, no ignored signal and no
//   change of the clock can defeat it; where no thread can be made, a
//   monotonic timer's signal, unblocked for the start, in its place. Its
//   line names the stage that did not finish.
// - One message handler: a fatal message of Qt's or of a plugin's is the
//   line (where the platform plugin fails to load, the line names what
//   failed); what Qt says meanwhile while it creates the application object
//   is held back, as it is no news beside that line, and goes where it
//   would have gone once the object exists. Where Qt is to abort at its
//   first warning, nothing is held.
// - A crash stays a crash, with its signal, status and core, after the held
//   messages are written; unless it comes while the X display Qt reads has
//   just gone, as Qt's X platform reads the replies of a server that has
//   gone as if they had come; then the line says the display cannot be
//   reached.
// One guard at a time; it costs nothing once the first frame is drawn.

// A display forwarded over a slow link, at a few tenths of a second a
// reply, still gets its window within it; a user waits no longer for a line.
inline constexpr std::chrono::seconds kStartBound{15};
// The first answer of an X server is one reply; a server that gives none in
// this time gives none at all.
inline constexpr std::chrono::seconds kXAnswer{5};

enum class StartStage { ProbingX, CreatingApplication, MakingWindow };

class StartGuard {
public:
    // Starts the deadline and takes over the message and crash handlers.
    // The environment must be set already: the deadline's thread is the
    // process's second.
    StartGuard(const Asked& asked, const SessionEnvironment& session);
    ~StartGuard();
    StartGuard(const StartGuard&) = delete;
    StartGuard& operator=(const StartGuard&) = delete;

    // The stage the start is in from now on, and the display it waits on
    // ("the X display ":0""), empty where it waits on none.
    void Enter(StartStage stage, const std::string& display);
    // The application object exists: the messages held while it was made go
    // where they would have gone. Where it has no screen to show the window
    // on, the start ends with the line for what was asked.
    void ApplicationCreated(const std::string& notStarted);
    // The guard ends once the window has drawn its first frame.
    void EndAtFirstFrame(QWidget& window);
    // Ends it now: the deadline, the handlers, all as they were before.
    void End();
};

}  // namespace korvessa
