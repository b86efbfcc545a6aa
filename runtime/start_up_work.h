// SPDX-License-Identifier: MIT
#pragma once

// Work the start-up does only for speed, behind one seam: take the call out
// and the program works and looks the same, only its first message box
// shows later.

class QWidget;

namespace korvessa {

// Work done only for speed: once the start-up form has painted, and a moment
// later, makes the message boxes ahead (PrepareMessageBoxes), so that the
// first box shows as soon as any other. It changes nothing of what the
// window shows or does. Call it once the form is shown.
void ScheduleStartUpWork(QWidget& form);

}  // namespace korvessa
