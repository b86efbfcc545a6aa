// SPDX-License-Identifier: MIT
#pragma once

// How the runtime sets the message boxes up as the program starts: the face
// they are drawn in, and boxes made ahead so that a message shows at once.
// The program's own code calls neither; RunProject does.

class QString;
class QWidget;

namespace korvessa {

// The face every message box is drawn in, its button's text too, at the
// style's size. Until it is set, the style's own font.
void SetMessageBoxFace(const QString& family);

// Has each box over the window made ahead, while the program is idle, so
// that a message only sets its text and shows: the box for the next message
// is made now, hidden and without a native window, and again after each one
// is closed. Also draws one box off screen, never shown, so that the first
// box of a run loads nothing the others do not (the button's icon, the image
// plugins that read it, the glyphs).
void PrepareMessageBoxes(QWidget& window);

}  // namespace korvessa
