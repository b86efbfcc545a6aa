// SPDX-License-Identifier: MIT
#pragma once

namespace korvessa {

// Has assistive technology (a screen reader, over AT-SPI) see the runtime's
// controls as a listener needs to hear them, where Qt's own view of them
// falls short. Nothing changes on the screen or in how the controls behave.
//   - A text box's lines are the lines of its text, not the lines it happens
//     to wrap into, so a screen reader reaching the box reads all of a wrapped
//     message, not its first row.
//   - An Announcement is a notification, named by its text.
//   - A message box is a dialog, and only one with a warning or critical icon
//     is an alert: Qt makes every message box an alert, which a screen reader
//     calls a warning.
// Needs the application object.
void InstallAccessibleControls();

}  // namespace korvessa
