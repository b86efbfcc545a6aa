// SPDX-License-Identifier: MIT
#pragma once

// What a screen reader is told of a message box, where Qt's own view of it
// falls short. Nothing changes on the screen or in how the box behaves.

namespace korvessa {

// From the call on, assistive technology sees every QMessageBox as a dialog
// whose description is its message, and only one with a warning or critical
// icon as an alert: Qt makes every message box an alert, which a screen
// reader calls a warning. Needs the application object; call it once.
void InstallAccessibleMessageBox();

}  // namespace korvessa
