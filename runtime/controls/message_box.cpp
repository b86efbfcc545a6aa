// SPDX-License-Identifier: MIT
#include "message_box.h"

#include "message_box_setup.h"
#include "title_bar.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace korvessa {
namespace {

QString& MessageBoxFace()
{
    static QString family;
    return family;
}

// One face for the whole text, in every locale: the style's own font would
// draw a Chinese text in whatever face fontconfig falls back to, and its
// digits in another.
void UseMessageFont(QMessageBox& box)
{
    if (MessageBoxFace().isEmpty())
        return;
    QFont font = box.font();
    font.setFamilies({MessageBoxFace()});
    box.setFont(font);
    // Under a window with a style sheet a button takes the application's
    // font, not the box's.
    for (QAbstractButton* button : box.buttons())
        button->setFont(font);
}

// GNOME gives a Chinese program GTK's button texts, which write the access
// key after the word, in brackets: "确定(&O)". Qt's screen reader name drops
// only the ampersand, and Orca says "确定(O)", a Latin letter inside the
// Chinese word. The button is named by its word alone; the screen keeps the
// text as the desktop writes it, and the key still works.
void NameButtonsByTheirWords(QMessageBox& box)
{
    static const QRegularExpression accessKey(QStringLiteral("\\s*[(\uFF08]&[^&\\s][)\uFF09]"));
    for (QAbstractButton* button : box.buttons()) {
        QString word = button->text();
        if (word.contains(accessKey))
            button->setAccessibleName(word.remove(accessKey));
    }
}

QIcon& SharedOkIcon()
{
    static QIcon icon;
    return icon;
}

// The style gives each new box's OK button an icon of its own, read afresh,
// and Qt keeps each icon's drawn pixmap in its pixmap cache under a key of
// that icon's own, up to the cache's 10 MB: each box shown added 1.9 kB for
// good. Every OK button shows the first one's icon instead, whose pixmap is
// drawn once.
void ShareOkIcon(QMessageBox& box)
{
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    if (ok == nullptr || ok->icon().isNull())
        return;
    if (SharedOkIcon().isNull()) {
        SharedOkIcon() = ok->icon();
        qAddPostRoutine([] { SharedOkIcon() = QIcon(); });  // its pixmaps go with the application
    }
    ok->setIcon(SharedOkIcon());
}

// What every box has whatever its message: modal, no icon, plain text, one
// OK button named by its word, the message font.
std::unique_ptr<QMessageBox> MakeBox(QWidget* parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowModality(Qt::ApplicationModal);
    box->setIcon(QMessageBox::NoIcon);
    box->setTextFormat(Qt::PlainText);
    box->setStandardButtons(QMessageBox::Ok);
    NameButtonsByTheirWords(*box);
    ShareOkIcon(*box);
    UseMessageFont(*box);
    return box;
}

void SetUpBox(QMessageBox& box, const QString& text)
{
    box.setWindowTitle(QApplication::applicationName());
    box.setText(text);
    MakeRoomForTitle(box);
}

// The box the next message over a prepared window takes, made and polished
// while the window is idle. Hidden and without a native window until it is
// shown, so that neither the window system nor a screen reader sees it.
QPointer<QMessageBox>& ReadyBox()
{
    static QPointer<QMessageBox> box;
    return box;
}

void MakeReadyBox(QWidget& window)
{
    delete ReadyBox().data();  // one box ready at a time
    std::unique_ptr<QMessageBox> box = MakeBox(&window);
    box->ensurePolished();
    ReadyBox() = box.release();  // the window owns it
}

// The ready box where it is over this parent and no other message holds it.
std::unique_ptr<QMessageBox> TakeReadyBox(QWidget* parent)
{
    QPointer<QMessageBox>& ready = ReadyBox();
    if (ready.isNull() || parent == nullptr || ready->parentWidget() != parent)
        return nullptr;
    std::unique_ptr<QMessageBox> box(ready.data());
    ready.clear();
    return box;
}

}  // namespace

void SetMessageBoxFace(const QString& family)
{
    MessageBoxFace() = family;
}

void ShowMessage(std::u16string_view message)
{
    QWidget* parent = QApplication::activeWindow();
    std::unique_ptr<QMessageBox> box = TakeReadyBox(parent);
    const bool wasReady = box != nullptr;
    if (!wasReady)
        box = MakeBox(parent);
    SetUpBox(*box, QStringView(message.data(), static_cast<qsizetype>(message.size())).toString());
    box->exec();
    box.reset();
    // The next box over this window is made once the program is idle again,
    // long before anybody can ask for it.
    if (wasReady)
        QTimer::singleShot(0, parent, [parent] { MakeReadyBox(*parent); });
}

void PrepareMessageBoxes(QWidget& window)
{
    {
        const std::unique_ptr<QMessageBox> sample = MakeBox(&window);
        SetUpBox(*sample, QStringLiteral("汉字，0123456789"));
        QImage image(sample->sizeHint(), QImage::Format_ARGB32_Premultiplied);
        sample->render(&image);
    }
    MakeReadyBox(window);
}

}  // namespace korvessa
