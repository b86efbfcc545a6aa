// SPDX-License-Identifier: MIT
#include "command_button.h"

#include <QKeyEvent>

namespace korvessa {
namespace {

bool PressesTheButton(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

}  // namespace

CommandButton::CommandButton(QWidget* parent) : QPushButton(parent) {}

// QPushButton clicks on every Enter it is sent, the repeats of a held key
// among them, so a finger resting on Enter would press it many times a
// second. Space clicks as it goes down here too: Qt's Space clicks as the key
// comes up, and a repeat's release that Qt has not marked (see Repeats) can
// only be told from the real one by the press that follows it.
void CommandButton::keyPressEvent(QKeyEvent* event)
{
    if (!PressesTheButton(event->key())) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!Repeats(*event))
        click();
    if (event->key() == Qt::Key_Space)
        setDown(true);
}

void CommandButton::keyReleaseEvent(QKeyEvent* event)
{
    if (!PressesTheButton(event->key())) {
        QPushButton::keyReleaseEvent(event);
        return;
    }
    event->accept();
    if (event->isAutoRepeat())
        return;
    releasedKey_ = event->key();
    releasedAt_ = event->timestamp();
    if (event->key() == Qt::Key_Space)
        setDown(false);
}

// X repeats a held key as a release and a press at the same instant, which
// Qt 6.4 marks as a repeat only if the press has already reached it as it
// handles the release; it reads the display on a thread of its own, so now
// and then the press comes a moment later, and both arrive unmarked. A time
// of 0 is none: Qt's bridge to a screen reader passes key events on without
// their times.
bool CommandButton::Repeats(const QKeyEvent& press) const
{
    return press.isAutoRepeat() ||
           (press.timestamp() != 0 && press.key() == releasedKey_ && press.timestamp() == releasedAt_);
}

}  // namespace korvessa
