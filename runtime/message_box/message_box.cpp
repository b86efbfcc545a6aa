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
#include <QRegularExpression>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <memory>

namespace korvessa {
namespace {

// What every box shares, the face and the OK icon, is kept on the
// application object, and the box made ahead is a child of its window: the
// runtime keeps no state of its own, and a new application starts afresh.
constexpr char kFaceProperty[] = "korvessaMessageBoxFace";
constexpr char kOkIconProperty[] = "korvessaMessageBoxOkIcon";
const QString kReadyBoxName = QStringLiteral("korvessaReadyMessageBox");

// One face for the whole text, in every locale: the style's own font would
// draw a Chinese text in whatever face fontconfig falls back to, and its
// digits in another.
void UseMessageFont(QMessageBox& box)
{
    const QString family = qApp->property(kFaceProperty).toString();
    if (family.isEmpty())
        return;
    QFont font = box.font();
    font.setFamilies({family});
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

// The style gives each new box's OK button an icon of its own, read afresh,
// and Qt keeps each icon's drawn pixmap in its pixmap cache under a key of
// that icon's own until the cache is full: every box shown would add its
// pixmap for good. Every OK button shows the first one's icon instead, whose
// pixmap is drawn once.
void ShareOkIcon(QMessageBox& box)
{
    QAbstractButton* ok = box.button(QMessageBox::Ok);
    if (ok == nullptr || ok->icon().isNull())
        return;
    const QVariant shared = qApp->property(kOkIconProperty);
    if (!shared.isValid()) {
        qApp->setProperty(kOkIconProperty, QVariant::fromValue(ok->icon()));
        // Its pixmaps go while the rest of the toolkit is still there.
        qAddPostRoutine([] { qApp->setProperty(kOkIconProperty, QVariant()); });
        return;
    }
    ok->setIcon(qvariant_cast<QIcon>(shared));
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

// The box the next message over the window takes, made and polished while
// the window is idle. Hidden and without a native window until it is shown,
// so that neither the window system nor a screen reader sees it.
void MakeReadyBox(QWidget& window)
{
    delete window.findChild<QMessageBox*>(kReadyBoxName, Qt::FindDirectChildrenOnly);  // one at a time
    std::unique_ptr<QMessageBox> box = MakeBox(&window);
    box->setObjectName(kReadyBoxName);
    box->ensurePolished();
    box.release();  // the window owns it
}

// The box made ahead over this parent, if there is one.
std::unique_ptr<QMessageBox> TakeReadyBox(QWidget* parent)
{
    if (parent == nullptr)
        return nullptr;
    std::unique_ptr<QMessageBox> box(parent->findChild<QMessageBox*>(kReadyBoxName, Qt::FindDirectChildrenOnly));
    if (box != nullptr)
        box->setObjectName(QString());
    return box;
}

}  // namespace

void SetMessageBoxFace(const QString& family)
{
    qApp->setProperty(kFaceProperty, family);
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
