// SPDX-License-Identifier: MIT
#pragma once

// What a screen reader is told of the text box (text_box.h) and of its
// announcements (announcement.h), where Qt's own view of them falls short.
// Nothing changes on the screen or in how the box behaves, and every other
// widget, Qt's own plain text edit among them, is left to Qt.

namespace korvessa {

// From the call on, assistive technology (a screen reader, over AT-SPI) sees:
//   - a TextBox as an editable, multi-line text named by its buddy label, like
//     Qt's own plain text edit, except that a line is the text between two
//     line breaks. Qt's counts each row the box wraps to as a line, and a
//     screen reader arriving at a box reads the line at the caret, so a
//     two-row message was read up to the wrap only. Moving the caret up or
//     down within a wrapped line reads that whole line again. Edits made
//     through it go through the document, so each raises the box's Change;
//   - an Announcement as a notification, named by its text.
// Needs the application object; call it once.
void InstallAccessibleTextBox();

}  // namespace korvessa
