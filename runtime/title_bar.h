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
// the room is the one Qt's own title bar gives, at the desktop's font size
// and scale: the title in the desktop's title bar font, bold (as most window
// managers draw it, and never narrower than regular), centred over the whole
// bar (as openbox, Mutter and KWin centre it), with the style's room for the
// icon and the three buttons on either side. Never wider than the screen.
void MakeRoomForTitle(QMessageBox& box);

}  // namespace korvessa
