// The fare box window of the start-up benchmark's floor; see floor_window.h.

#include "floor_window.h"

#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>

namespace korvessa::bench {
namespace {

// The label becomes a child of window, which deletes it, so nothing is returned. The object name
// doubles as the style sheet's #id selector and ties the rule to this one label; font is a size
// and a quoted family as a style sheet writes them.
void AddLabel(QWidget& window, const QString& name, const QString& caption, const QRect& geometry,
              const QString& font)
{
    auto* label = new QLabel(caption, &window);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setStyleSheet(QStringLiteral("#%1 { color: rgb(255, 0, 0); font: %2; }").arg(name, font));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Label1 needs the wrap: at 96 dpi 15.75pt is 21 pixels, so its 21 full-width characters take
    // 441 pixels in a label 345 wide.
    label->setWordWrap(true);
}

// Only the settings that change how an empty box looks.
void AddTextBox(QWidget& window, const QString& name, const QRect& geometry, const QString& colours)
{
    auto* box = new QPlainTextEdit(&window);
    box->setObjectName(name);
    box->setGeometry(geometry);
    // colours is pasted in front of the font property, so it must end with a semicolon. Border
    // colours run top, right, bottom, left: grey above and left, white right and below, for a
    // sunken look.
    box->setStyleSheet(
        QStringLiteral("#%1 { %2 font: 12pt \"宋体\";\n"
                       "  border-style: solid; border-width: 2px;\n"
                       "  border-color: rgb(128, 128, 128) rgb(255, 255, 255) rgb(255, 255, 255) rgb(128, 128, 128); }")
            .arg(name, colours));
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

}  // namespace

std::unique_ptr<QWidget> MakeFloorWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("Form1"));
    // WaitForFareBox knows the window by its pixels. Its grey point (370, 335) must stay inside
    // this size and clear of the controls.
    window->resize(378, 343);
    window->setWindowTitle(QStringLiteral("Korvessa"));
    // Without the #Form1 selector the background would also apply to the child widgets.
    window->setStyleSheet(QStringLiteral("#Form1 { background-color: rgb(192, 192, 192); }"));

    AddLabel(*window, QStringLiteral("Label1"), QStringLiteral("欢迎乘坐216路公交车，上车请刷卡（每次乘车2元）"),
             QRect(16, 8, 345, 57), QStringLiteral("15.75pt \"宋体\""));
    AddLabel(*window, QStringLiteral("Label2"), QStringLiteral("卡中剩余额"), QRect(0, 96, 129, 33),
             QStringLiteral("15pt \"宋体\""));
    AddLabel(*window, QStringLiteral("Label3"), QStringLiteral("投币口"), QRect(8, 296, 105, 33),
             QStringLiteral("15pt \"宋体\""));

    auto* button = new QPushButton(QStringLiteral("刷卡感应区"), window.get());
    button->setObjectName(QStringLiteral("Command1"));
    // The probe's orange point (60, 170) falls 12 pixels right of and 18 below this corner: inside
    // the 2-pixel border and left of the centred caption.
    button->setGeometry(48, 152, 297, 129);
    button->setStyleSheet(QStringLiteral(
        "#Command1 { background-color: rgb(255, 128, 0); font: 21.75pt \"楷体_GB2312\";\n"
        "  border-style: solid; border-width: 2px;\n"
        "  border-color: rgb(255, 255, 255) rgb(64, 64, 64) rgb(64, 64, 64) rgb(255, 255, 255); }\n"
        "#Command1:pressed { border-color: rgb(64, 64, 64) rgb(255, 255, 255) rgb(255, 255, 255) rgb(64, 64, 64); }\n"
        "#Command1:focus { outline: 1px dotted black; }"));
    button->setAutoDefault(true);

    AddTextBox(*window, QStringLiteral("Text1"), QRect(128, 88, 217, 41),
               QStringLiteral("background-color: rgb(255, 255, 128);"));
    AddTextBox(*window, QStringLiteral("Text2"), QRect(120, 296, 177, 27),
               QStringLiteral("background-color: rgb(255, 255, 128); color: rgb(255, 0, 0);"));

    // The window is still hidden, so Qt keeps this as the widget to focus once the window becomes
    // active.
    button->setFocus();
    return window;
}

// Qt turns to a substitute when the named family is not installed, so a real 宋体 would still win.
void NameFloorFaces()
{
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("AR PL SungtiL GB"));
    QFont::insertSubstitution(QStringLiteral("楷体_GB2312"), QStringLiteral("AR PL KaitiM GB"));
}

}  // namespace korvessa::bench
