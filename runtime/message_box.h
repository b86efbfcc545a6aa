// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

class QWidget;

namespace korvessa {

// Shows the message in a modal box with one OK button, no icon and the
// application title in its title bar. Returns when the box is closed; until
// then no window of the program takes input.
void ShowMessage(std::u16string_view message);

// Sets up a box as ShowMessage would, over the window, and draws it off
// screen, never shown. The first box of a run then shows as fast as the
// others: the OK button's icon from the icon theme, the image plugins that
// read it, and the box's fonts are loaded here instead, which took longer
// than a frame.
void PrepareMessageBoxes(QWidget& window);

}  // namespace korvessa
