// SPDX-License-Identifier: MIT
#include "application.h"

#include "asked.h"
#include "display_check.h"
#include "refusal.h"
#include "start_guard.h"

#include <QApplication>
#include <QGuiApplication>
#include <QString>

namespace korvessa {
namespace {

char kPlatformOption[] = "-platform";
char kX[] = "xcb";

}  // namespace

QtCommandLine::QtCommandLine(int argc, char** argv, bool onX) : words_(argv, argv + argc), onX_(onX)
{
    if (onX) {
        words_.push_back(kPlatformOption);
        words_.push_back(kX);
    }
    count_ = static_cast<int>(words_.size());
    words_.push_back(nullptr);
}

Waiting DisplayInUse(const Asked& asked)
{
    if (asked.systems.other)
        return Waiting::OnPlatform;
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ? Waiting::OnWayland : Waiting::OnX;
}

QtCommandLine ProbeDisplays(int argc, char** argv, const Asked& asked, StartGuard& guard)
{
    const DisplayChoice choice = ChooseDisplay(asked, [&guard] { guard.Enter(StartStage::ProbingX, Waiting::OnX); });
    if (!choice.problem.empty())
        EndWithLine(DisplayLine(choice.problem));
    return {argc, argv, choice.onX};
}

std::unique_ptr<QApplication> CreateApplication(QtCommandLine& commandLine, const Asked& asked, StartGuard& guard)
{
    Waiting waiting = Waiting::OnPlatform;
    if (!asked.systems.other)
        waiting = asked.x.empty() || (asked.waylandFirst && !asked.wayland.empty() && !commandLine.OnX())
                      ? Waiting::OnWayland
                      : Waiting::OnX;
    guard.Enter(StartStage::CreatingApplication, waiting);
    std::unique_ptr<QApplication> application = std::make_unique<QApplication>(commandLine.Count(), commandLine.Words());
    guard.ApplicationCreated(PlatformNotStarted(asked));
    return application;
}

}  // namespace korvessa
