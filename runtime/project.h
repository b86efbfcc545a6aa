// SPDX-License-Identifier: MIT
#pragma once

// How a program starts on the runtime: it describes itself and hands that to
// RunProject, which does the rest and never returns. What a form, a text box
// or a message box is, is the business of form.h, text_box.h and
// message_box.h; this file only ties them together at start.

#include "font_fallback.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvessa {

class Form;

// What the program tells the runtime about itself. The runtime hosts one form
// on one thread and nothing else, so neither count needs a field here.
struct ProjectDescription {
    std::function<std::unique_ptr<Form>()> StartUpObject;  // makes the start-up form
    std::u16string Title;                                  // shown in every message box
    std::u16string DesktopEntry;                           // the installed entry's name, without ".desktop"
    int Locale = 0;                                        // Windows locale id, 2052 for Chinese (PRC)
    std::vector<FontStandIns> Fonts;                       // the faces the forms name
    std::u16string MessageFont;                            // the face message boxes are drawn in
};

// Starts the program: creates the application and the start-up form, raises
// its Load, shows it, and delivers events one at a time until the last window
// closes. Then the process ends with the event loop's status (0 when the
// window was closed). Where no display can be reached, says so in one line on
// stderr and ends with status 1. Never returns to its caller.
[[noreturn]] void RunProject(int argc, char** argv, const ProjectDescription& project);

// The two steps of RunProject between creating the application object and
// running its event loop, for a host that owns both, such as a test.
// Names the application and installs its locale (the toolkit's own texts
// follow it), its fonts and what a screen reader is told of its controls.
void PrepareApplication(const ProjectDescription& project);
// Creates the start-up form, raises its Load and shows it.
[[nodiscard]] std::unique_ptr<Form> OpenStartUpForm(const ProjectDescription& project);

}  // namespace korvessa
