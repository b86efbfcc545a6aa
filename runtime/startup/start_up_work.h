// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace korvessa {

// Work done only for speed: once the start-up form has painted, and a moment
// later, loads what the toolkit would otherwise load while the user waits
// or before the first frame: the toolkit's translated texts, and the message
// boxes made ahead (PrepareMessageBoxes), so that the first box shows as
// soon as any other. None of it changes what the window shows or does; the
// program works the same without it. Call it once the form is shown.
void ScheduleStartUpWork(QWidget& form);

}  // namespace korvessa
