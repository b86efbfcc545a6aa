// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

class QWidget;

namespace korvessa {

// Shows the message in a modal box with one OK button, no icon and the
// application title in its title bar. Returns when the box is closed; until
// then no window of the program takes input.
void ShowMessage(std::u16string_view message);

// Readies the boxes over the window: draws a box off screen, never shown, so
// that the first box of a run shows as fast as the others (the OK button's
// icon from the icon theme, the image plugins that read it and the box's
// fonts are loaded here instead, which took longer than a frame), and makes
// the box the next message takes, hidden and without a native window. Each
// box over the window is then made ahead, while the program is idle, so
// that a message only sets its text and shows.
void PrepareMessageBoxes(QWidget& window);

}  // namespace korvessa
