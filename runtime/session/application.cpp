// SPDX-License-Identifier: MIT
#include "application.h"

#include "asked.h"
#include "displays.h"
#include "first_frame.h"
#include "refusal.h"
#include "session_environment.h"
#include "start_guard.h"

#include <QApplication>

#include <optional>
#include <sys/resource.h>
#include <string>
#include <vector>

namespace korvessa {
namespace {

// With fewer descriptors, Qt, GLib and fontconfig each fail in a way of
// their own: a trap, a plugin missing, a window that never shows. A start
// in a session with a bus and a screen reader's bus takes about sixteen;
// the rest is room for what a desktop adds, such as an input method.
constexpr rlim_t kLeastDescriptors = 64;

// The start's one guard. Here, not on the stack, so that an exit() of Qt's
// or Xlib's during the start ends it too: a thread still running at exit
// would abort the process.
std::optional<StartGuard>& Guard()
{
    static std::optional<StartGuard> guard;
    return guard;
}

// What Qt is given: the program's command line, then "-platform" and the
// platform chosen, as the last one given wins. Qt keeps pointers into it for
// the life of the application object.
struct QtCommandLine {
    std::vector<std::string> words;
    std::vector<char*> pointers;
    int count = 0;
};

QtCommandLine& CommandLineFor(int argc, char** argv, const std::string& platform)
{
    static QtCommandLine line;
    line.words.assign(argv, argv + argc);
    line.words.insert(line.words.end(), {"-platform", platform});
    line.pointers.clear();
    for (std::string& word : line.words)
        line.pointers.push_back(word.data());
    line.count = static_cast<int>(line.words.size());
    line.pointers.push_back(nullptr);
    return line;
}

}  // namespace

std::unique_ptr<QApplication> StartApplication(int argc, char** argv, std::string_view program)
{
    NameRefusingProgram(program);
    if (rlimit files{}; getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < kLeastDescriptors)
        EndWithLine(ProgramLine(Say(Refusal::FewDescriptors, {std::to_string(files.rlim_cur), std::to_string(kLeastDescriptors)})));
    const Asked asked = WhatWasAsked(argc, argv, ReadStartEnvironment());
    StartGuard& guard = Guard().emplace(asked);
    if (const std::string problem = SetSessionEnvironment(asked); !problem.empty())
        WriteLine(ProgramLine(problem));
    const PlatformChoice choice = ChoosePlatform(asked.platforms, asked.runtimeDir);
    if (choice.request.empty())
        EndWithLine(DisplayLine(choice.problem));
    guard.Enter(StartStage::MakingApplication, choice.platform, asked.runtimeDir);
    QtCommandLine& line = CommandLineFor(argc, argv, choice.request);
    auto application = std::make_unique<QApplication>(line.count, line.pointers.data());
    guard.ApplicationCreated();
    guard.Enter(StartStage::MakingWindow, choice.platform, asked.runtimeDir);
    return application;
}

void EndStartAtFirstFrame(QWidget& window)
{
    AfterFirstFrame(window, [] {
        if (Guard())
            Guard()->End();
    });
}

}  // namespace korvessa
