// SPDX-License-Identifier: MIT
#include "message_box.h"

#include "title_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QImage>
#include <QMessageBox>
#include <QString>
#include <QWidget>

namespace korvessa {
namespace {

// A Chinese Windows draws its message boxes, the button too, in its Song
// face, 宋体, which the font fallback resolves here; the platform's size
// stays. One face that covers the whole text, in every locale: the toolkit's
// own font would draw the Chinese in whatever face fontconfig falls back to,
// and "216" in another.
void UseMessageFont(QMessageBox& box)
{
    // Named by the face the fallback picked, where it picked one: the same
    // face, without Qt looking for the missing name each time.
    QFont font = box.font();
    font.setFamilies({QFont::substitute(QStringLiteral("宋体"))});
    box.setFont(font);
    // Under a window with a style sheet a button takes the application's
    // font, not the box's.
    for (QAbstractButton* button : box.buttons())
        button->setFont(font);
}

void SetUpBox(QMessageBox& box, const QString& text)
{
    box.setWindowModality(Qt::ApplicationModal);
    box.setWindowTitle(QApplication::applicationName());
    box.setIcon(QMessageBox::NoIcon);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    UseMessageFont(box);
    MakeRoomForTitle(box);
}

}  // namespace

void ShowMessage(std::u16string_view message)
{
    QMessageBox box(QApplication::activeWindow());
    SetUpBox(box, QStringView(message.data(), static_cast<qsizetype>(message.size())).toString());
    box.exec();
}

void PrepareMessageBoxes(QWidget& window)
{
    QMessageBox box(&window);
    SetUpBox(box, QStringLiteral("汉字，0123456789"));
    QImage image(box.sizeHint(), QImage::Format_ARGB32_Premultiplied);
    box.render(&image);
}

}  // namespace korvessa
