// SPDX-License-Identifier: MIT
#include "start_up_work.h"

#include "first_frame.h"
#include "message_box_setup.h"

#include <QTimer>
#include <QWidget>

#include <chrono>

// Nothing runs on a thread of its own: a thread pays only where the
// scheduler happens to run it beside the main one, and costs where the
// program has one processor to share with it.

namespace korvessa {

void ScheduleStartUpWork(QWidget& form)
{
    // Once the form has painted, and a moment later, so that the work neither
    // delays that frame nor counts in what the window holds when it opens;
    // long before anybody can read the window and press anything.
    AfterFirstFrame(form, [&form] {
        QTimer::singleShot(std::chrono::milliseconds(100), &form, [&form] { PrepareMessageBoxes(form); });
    });
}

}  // namespace korvessa
