// SPDX-License-Identifier: MIT
#include "message_box.h"

#include "title_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QMessageBox>
#include <QString>

namespace korvessa {
namespace {

// A Chinese Windows draws its message boxes, the button too, in its Song
// face, 宋体, which the font fallback resolves here; the platform's size
// stays. One face that covers the whole text, in every locale: the toolkit's
// own font would draw the Chinese in whatever face fontconfig falls back to,
// and "216" in another.
void UseMessageFont(QMessageBox& box)
{
    QFont font = box.font();
    font.setFamilies({QStringLiteral("宋体")});
    box.setFont(font);
    // Under a window with a style sheet a button takes the application's
    // font, not the box's.
    for (QAbstractButton* button : box.buttons())
        button->setFont(font);
}

}  // namespace

void ShowMessage(std::u16string_view message)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(QApplication::applicationName());
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setText(QStringView(message.data(), static_cast<qsizetype>(message.size())).toString());
    box.setStandardButtons(QMessageBox::Ok);
    UseMessageFont(box);
    MakeRoomForTitle(box);
    box.exec();
}

}  // namespace korvessa
