// SPDX-License-Identifier: MIT
#include "start_up_work.h"

#include "message_box_setup.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <chrono>

// Nothing runs on a thread of its own: a thread pays only where the
// scheduler happens to run it beside the main one, and costs where the
// program has one processor to share with it.

namespace korvessa {
namespace {

// Once the form has painted, and a moment later, so that the work neither
// delays that frame nor counts in what the window holds when it opens; long
// before anybody can read the window and press anything.
class AfterFirstPaint : public QObject {
public:
    explicit AfterFirstPaint(QWidget& form) : QObject(&form), form_(form) { form.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            form_.removeEventFilter(this);
            QTimer::singleShot(std::chrono::milliseconds(100), this, [this] {
                PrepareMessageBoxes(form_);
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& form_;  // the owner
};

}  // namespace

void ScheduleStartUpWork(QWidget& form)
{
    new AfterFirstPaint(form);  // the form owns it
}

}  // namespace korvessa
