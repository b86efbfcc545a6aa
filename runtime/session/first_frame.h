// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

class QWidget;

namespace korvessa {

// Calls `then` once the widget has painted its first frame and the event
// loop is back from it: for what must wait until the window shows, and must
// not delay it.
void AfterFirstFrame(QWidget& widget, std::function<void()> then);

}  // namespace korvessa
