// SPDX-License-Identifier: MIT
#include "announcement.h"

namespace korvessa {

Announcement::Announcement(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Announcement"));
    setGeometry(0, 0, 0, 0);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void Announcement::Announce(const QString& text)
{
    // Qt tells assistive technology of each hide and show; a screen reader
    // speaks a notification when it starts showing.
    hide();
    text_ = text;
    show();
}

}  // namespace korvessa
