// SPDX-License-Identifier: MIT
#include "application.h"

#include "asked.h"
#include "display_check.h"
#include "refusal.h"
#include "start_guard.h"

#include <QApplication>
#include <QGuiApplication>
#include <QString>

#include <utility>

namespace korvessa {

QtCommandLine::QtCommandLine(int argc, char** argv, std::string platform, bool onX)
    : words_(argv, argv + argc), onX_(onX)
{
    if (!platform.empty()) {
        added_ = {"-platform", std::move(platform)};
        for (std::string& word : added_)
            words_.push_back(word.data());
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
    if (choice.onX)
        return {argc, argv, "xcb", true};
    return {argc, argv, asked.preferred ? asked.platform : std::string(), false};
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
