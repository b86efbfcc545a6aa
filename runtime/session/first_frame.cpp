// SPDX-License-Identifier: MIT
#include "first_frame.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace korvessa {
namespace {

// Lives as a child of the widget until the call is made.
class FirstFrame : public QObject {
public:
    FirstFrame(QWidget& widget, std::function<void()> then) : QObject(&widget), then_(std::move(then))
    {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            // Taken off at the first paint, so that a second paint before the timer fires cannot
            // schedule `then_` again.
            watched->removeEventFilter(this);
            // The filter sees the event before the widget paints, so the call waits for the event
            // loop's next turn. With `this` as context, a widget destroyed first takes the pending
            // call with it.
            QTimer::singleShot(0, this, [this] {
                then_();
                deleteLater();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> then_;
};

}  // namespace

void AfterFirstFrame(QWidget& widget, std::function<void()> then)
{
    new FirstFrame(widget, std::move(then));
}

}  // namespace korvessa
