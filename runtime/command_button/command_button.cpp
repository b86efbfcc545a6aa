// SPDX-License-Identifier: MIT
#include "command_button.h"

#include <QKeyEvent>

namespace korvessa {

CommandButton::CommandButton(QWidget* parent) : QPushButton(parent) {}

// QPushButton clicks on every Enter it is sent, the repeats of a held key
// among them, so a finger resting on Enter would press it many times a
// second. Space and the mouse already click once per press.
void CommandButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QPushButton::keyPressEvent(event);
        return;
    }
    if (!event->isAutoRepeat())
        click();
    event->accept();
}

}  // namespace korvessa
