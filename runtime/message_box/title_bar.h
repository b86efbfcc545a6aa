// SPDX-License-Identifier: MIT
#pragma once

// The width a message box needs for a window manager to show its whole
// title, for message_box.cpp alone. It measures with the style's own title
// bar, not with the window manager's frame, which the program cannot see.

class QMessageBox;

namespace korvessa {

// Widens the box, once its text, buttons and title are set, so that a
// window manager's title bar has room for its whole title: the title in the
// desktop's title bar font, bold, centred over the bar, clear of the style's
// icon and its three buttons on either side. Never wider than the screen.
void MakeRoomForTitle(QMessageBox& box);

}  // namespace korvessa
