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

std::string DisplayInUse(const Asked& asked)
{
    if (asked.systems.other)
        return {};
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return NamedWayland(asked.wayland);
    return NamedX(asked.x);
}

QtCommandLine ProbeDisplays(int argc, char** argv, const Asked& asked, StartGuard& guard)
{
    guard.Enter(StartStage::ProbingX, NamedX(asked.x));
    const DisplayChoice choice = ChooseDisplay(asked);
    if (!choice.problem.empty())
        EndWithLine(DisplayLine(choice.problem));
    return {argc, argv, choice.onX};
}

std::unique_ptr<QApplication> CreateApplication(QtCommandLine& commandLine, const Asked& asked, StartGuard& guard)
{
    std::string waitsOn;
    if (!asked.systems.other)
        waitsOn = asked.x.empty() || (asked.waylandFirst && !asked.wayland.empty() && !commandLine.OnX())
                      ? NamedWayland(asked.wayland)
                      : NamedX(asked.x);
    guard.Enter(StartStage::CreatingApplication, waitsOn);
    std::unique_ptr<QApplication> application = std::make_unique<QApplication>(commandLine.Count(), commandLine.Words());
    guard.ApplicationCreated(PlatformNotStarted(asked));
    return application;
}

}  // namespace korvessa
