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
//   monotonic timer's signal, unblocked for the start, in its place. While
//   Qt works with a display, the deadline asks the display again, on a
//   fresh connection, each time kXAnswer passes: a display that no longer
//   answers ends the start with a line that names the stage that did not
//   finish; one that answers, however slowly, gets more time, up to
//   kSlowStartLimit.
// - One message handler: a fatal message of Qt's or of a plugin's is the
//   line (where the platform plugin fails to load, the line names what
//   failed); what Qt says while it creates the application object is held
//   back, as it is no news beside that line, and goes where it would have
//   gone once the object exists. Where Qt is to abort at its first warning,
//   no warning is held.
// - A crash stays a crash, with its signal, status and core, after the held
//   messages are written; unless it comes while the X display Qt reads has
//   just gone, as Qt's X platform reads the replies of a server that has
//   gone as if they had come; then the line says the display cannot be
//   reached.
// One guard at a time; it costs nothing once the first frame is drawn.

// A display answers a request within this time or not at all: a stalled
// display gets its line within twice this from its last answer.
inline constexpr std::chrono::seconds kXAnswer{5};
// The ceiling for a display that keeps answering: Qt's own start waits on
// several dozen replies one after another, so a display forwarded over a slow
// link, a few tenths of a second a reply, needs longer than a stalled one is
// given, and gets its window well within this.
inline constexpr std::chrono::seconds kSlowStartLimit{60};
// A platform of another kind, which the guard cannot ask, has this long.
inline constexpr std::chrono::seconds kPlatformLimit{20};

enum class StartStage { ProbingX, CreatingApplication, MakingWindow };
// The display a stage waits on.
enum class Waiting { OnX, OnWayland, OnPlatform };

class StartGuard {
public:
    // Starts the deadline and takes over the message and crash handlers.
    // The environment must be set already: the deadline's thread is the
    // process's second.
    StartGuard(const Asked& asked, const SessionEnvironment& session);
    ~StartGuard();
    StartGuard(const StartGuard&) = delete;
    StartGuard& operator=(const StartGuard&) = delete;

    // The stage the start is in from now on, and what it waits on.
    void Enter(StartStage stage, Waiting waiting);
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
