// SPDX-License-Identifier: MIT
#pragma once

// The runtime's command button, as a form places it: clicked by the mouse,
// a tap, or Enter or Space while it has the focus, once for each press. It
// knows nothing of what a click does, and draws with whatever face, font and
// frame the form gives it.

#include <QPushButton>
#include <QtGlobal>

class QKeyEvent;

namespace korvessa {

// A push button clicked once per press, however long the key or the mouse
// button is held: a key held down repeats, and a repeat is no new press. A
// new press clicks again at once, however soon it follows the last. Enter
// and Space click as the key goes down (Space shows the button pressed until
// it comes up), the mouse and a tap as they come up, as in Qt's own buttons.
// Everything else, its look, its focus and what a screen reader is told of
// it, is QPushButton's.
class CommandButton : public QPushButton {
    Q_OBJECT

public:
    explicit CommandButton(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    [[nodiscard]] bool Repeats(const QKeyEvent& press) const;

    // The key last let go of, and when.
    int releasedKey_ = 0;
    quint64 releasedAt_ = 0;
};

}  // namespace korvessa
