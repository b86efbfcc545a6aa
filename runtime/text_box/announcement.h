// SPDX-License-Identifier: MIT
#pragma once

// What a text box has a screen reader say while the focus stays elsewhere
// (TextBox::AnnouncesText). A control for assistive technology only: it is
// never drawn, takes no input and is no part of any form's layout.

#include <QString>
#include <QWidget>

namespace korvessa {

// Something a screen reader should say now, while the focus stays where it is:
// a control that is never drawn, takes no input and has no size, which appears
// to assistive technology as a notification carrying the text
// (accessible_text_box.h). It does not queue: each announcement replaces the
// one before.
//
// Each Announce hides it and shows it again with the new text, so a screen
// reader hears it appear every time, even when the text is the same as last
// time (the same refusal a second time is still news to the listener).
class Announcement : public QWidget {
    Q_OBJECT

public:
    explicit Announcement(QWidget* parent);

    void Announce(const QString& text);
    [[nodiscard]] const QString& Text() const { return text_; }

private:
    QString text_;
};

}  // namespace korvessa
