// SPDX-License-Identifier: MIT
#pragma once

class QMessageBox;

namespace korvessa {

// Widens the box, once its text, buttons and title are set, so that a window
// manager's title bar has room for its whole title. Qt leaves 50 px beside
// the title for everything else in the bar, which the window's icon and its
// minimize, maximize and close buttons fill on their own: a box for a short
// message came out about 105 px wide, and its title bar showed no title.
//
// How a window manager draws its frame is not the program's to measure, so
// the room is what Qt's own title bar takes, at the desktop's font size and
// scale: the title in the desktop's title bar font, bold (as most window
// managers draw it, and never narrower than regular), centred over the whole
// bar (as openbox, Mutter and KWin centre it), clear on either side of the
// style's icon and its three buttons, whichever side needs more, by the gap
// the style leaves between two buttons. Never wider than the screen.
void MakeRoomForTitle(QMessageBox& box);

}  // namespace korvessa
