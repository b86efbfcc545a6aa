// SPDX-License-Identifier: MIT
#pragma once

// The message box a form's handler shows: one message, one OK button, the
// application's title, modal over the program. It asks nothing and returns
// no answer; how the runtime readies the boxes is message_box_setup.h's.

#include <string_view>

namespace korvessa {

// Shows the message in a modal box with one OK button, no icon and the
// application title in its title bar, over the active window. Returns when
// the box is closed; until then no window of the program takes input.
void ShowMessage(std::u16string_view message);

}  // namespace korvessa
