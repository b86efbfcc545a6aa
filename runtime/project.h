// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace korvessa {

class Form;

// What the program tells the runtime about itself. The runtime hosts one form
// on one thread and nothing else, so neither count needs a field here.
struct ProjectDescription {
    std::function<std::unique_ptr<Form>()> StartUpObject;  // makes the start-up form
    std::u16string Title;                                  // shown in every message box
    int Locale = 0;                                        // Windows locale id, 2052 for Chinese (PRC)
};

// Starts the program: creates the application and the start-up form, raises
// its Load, shows it, and delivers events one at a time until the last window
// closes. Then the process ends with the event loop's status (0 when the
// window was closed). Never returns to its caller.
[[noreturn]] void RunProject(int argc, char** argv, const ProjectDescription& project);

// The two steps of RunProject between creating the application object and
// running its event loop, for a host that owns both, such as a test.
// Names the application and installs its locale, its fonts and what a screen
// reader is told of its controls.
void PrepareApplication(const ProjectDescription& project);
// Creates the start-up form, raises its Load and shows it.
[[nodiscard]] std::unique_ptr<Form> OpenStartUpForm(const ProjectDescription& project);

}  // namespace korvessa
