// SPDX-License-Identifier: MIT
// The message box is wide enough for a window manager to show its whole
// title, whatever the message, and never narrower or taller than Qt makes it.

#include "message_box.h"
#include "message_box_setup.h"
#include "message_box_closer.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyleFactory>
#include <QFont>
#include <QFontMetrics>
#include <QList>
#include <QMessageBox>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTranslator>
#include <QWidget>
#include <QWindow>

#include <memory>
#include <utility>
#include <string>
#include <vector>

Q_DECLARE_METATYPE(std::u16string)

namespace {

// The size of the box Qt itself shows for the same title and text.
QSize PlainBoxSize(const QString& title, const QString& text)
{
    const MessageBoxCloser closer;
    QMessageBox box;
    box.setWindowTitle(title);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return closer.Seen().isEmpty() ? QSize() : closer.Seen().first().size;
}

// Where the style's title bar, as wide as the box, puts the window's icon and
// its buttons: a whole title centred over the bar must clear every one.
QList<QRect> TitleBarButtons(int width)
{
    QStyleOptionTitleBar bar;
    bar.titleBarFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                        Qt::WindowCloseButtonHint;
    bar.subControls = QStyle::SC_All;
    bar.rect = QRect(0, 0, width, QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar));
    QList<QRect> buttons;
    for (const QStyle::SubControl button : {QStyle::SC_TitleBarSysMenu, QStyle::SC_TitleBarMinButton,
                                            QStyle::SC_TitleBarMaxButton, QStyle::SC_TitleBarCloseButton})
        buttons << QApplication::style()->subControlRect(QStyle::CC_TitleBar, &bar, button);
    return buttons;
}

// Gives the OK button the text a desktop's theme writes for it, as GNOME
// gives a Chinese program GTK's "确定(_O)".
class OkButtonText : public QTranslator {
public:
    explicit OkButtonText(QString text) : text_(std::move(text)) {}
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        return qstrcmp(context, "QPlatformTheme") == 0 && qstrcmp(sourceText, "OK") == 0 ? text_ : QString();
    }
    bool isEmpty() const override { return false; }

private:
    QString text_;
};

}  // namespace

class MessageBoxTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QApplication::setApplicationName(QStringLiteral("tst_message_box")); }

    void wholeTitleShows_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::u16string>("message");
        QTest::newRow("short message: the title sets the width")
            << QStringLiteral("Korvessa") << std::u16string(u"\u8BF7\u6295\u5165" u"2" u"\u5143");
        QTest::newRow("long message: the text sets the width")
            << QStringLiteral("Korvessa")
            << std::u16string(u"\u6295\u5E01\u6210\u529F" u"," u"\u6B22\u8FCE\u4E58\u5750" u"216"
                              u"\u8DEF\u516C\u4EA4\u8F66");
        QTest::newRow("empty message") << QStringLiteral("Korvessa") << std::u16string();
        QTest::newRow("a long Chinese title")
            << QString::fromUtf16(u"Korvessa \u516C\u4EA4\u5237\u5361\u673A 216 \u8DEF\u516C\u4EA4\u8F66")
            << std::u16string(u"\u8BF7\u6295\u5165" u"2" u"\u5143");
    }

    void wholeTitleShows()
    {
        QFETCH(QString, title);
        QFETCH(std::u16string, message);
        QApplication::setApplicationName(title);

        const QSize plain = PlainBoxSize(title, QString::fromStdU16String(message));
        const MessageBoxCloser closer;
        korvessa::ShowMessage(message);
        QCOMPARE(closer.Seen().size(), 1);
        const QSize shown = closer.Seen().first().size;

        QVERIFY2(shown.width() >= plain.width(), qPrintable(QStringLiteral("%1 px wide, Qt's own box is %2")
                                                                .arg(shown.width())
                                                                .arg(plain.width())));
        QCOMPARE(shown.height(), plain.height());

        QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
        titleFont.setBold(true);
        const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title);
        const int titleLeft = (shown.width() - titleWidth) / 2;
        const QRect titleSpan(titleLeft, 0, titleWidth, 1);
        for (const QRect& button : TitleBarButtons(shown.width())) {
            QVERIFY2(button.isValid(), "the style's title bar should have an icon and three buttons");
            QVERIFY2(!titleSpan.intersects(QRect(button.left(), 0, button.width(), 1)),
                     qPrintable(QStringLiteral("in a box %1 px wide, the %2 px title centred at x = %3 runs into a "
                                               "title bar button at x = %4 to %5")
                                    .arg(shown.width())
                                    .arg(titleWidth)
                                    .arg(titleLeft)
                                    .arg(button.left())
                                    .arg(button.right())));
        }
    }

    // Boxes over a prepared window are made ahead; nothing of that shows,
    // to the window system or a screen reader, and each box shown is the
    // box Qt would show unprepared.
    void preparedBoxesShowNothingAndChangeNoBox()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        const std::vector<std::u16string> messages{
            u"\u8BF7\u6295\u5165" u"2" u"\u5143",
            u"\u6295\u5E01\u6210\u529F" u"," u"\u6B22\u8FCE\u4E58\u5750" u"216" u"\u8DEF\u516C\u4EA4\u8F66",
            u"2",
        };
        MessageBoxCloser closer;
        for (const std::u16string& message : messages)
            korvessa::ShowMessage(message);
        const QList<MessageBoxCloser::SeenBox> unprepared = closer.Seen();
        QCOMPARE(unprepared.size(), qsizetype(messages.size()));

        const QList<QWindow*> windowsBefore = QGuiApplication::allWindows();
        const int accessibleBefore = QAccessible::queryAccessibleInterface(qApp)->childCount();
        korvessa::PrepareMessageBoxes(window);
        for (std::size_t shown = 0; shown <= messages.size(); ++shown) {
            // Ready for the next message: a box made while idle, out of sight.
            QCoreApplication::processEvents();
            QCOMPARE(QGuiApplication::allWindows(), windowsBefore);
            QCOMPARE(QAccessible::queryAccessibleInterface(qApp)->childCount(), accessibleBefore);
            if (shown == messages.size())
                break;
            QCOMPARE(closer.Seen().size(), unprepared.size() + qsizetype(shown));
            korvessa::ShowMessage(messages[shown]);
            const MessageBoxCloser::SeenBox& box = closer.Seen().last();
            const MessageBoxCloser::SeenBox& plain = unprepared[qsizetype(shown)];
            QCOMPARE(box.size, plain.size);
            QCOMPARE(box.title, plain.title);
            QCOMPARE(box.text, plain.text);
            QCOMPARE(box.icon, plain.icon);
            QCOMPARE(box.standardButtons, plain.standardButtons);
            QCOMPARE(box.buttonTexts, plain.buttonTexts);
            QCOMPARE(box.textFont, plain.textFont);
            QCOMPARE(box.buttonFonts, plain.buttonFonts);
        }
        // Preparing again keeps one box ready, not two.
        korvessa::PrepareMessageBoxes(window);
        QCOMPARE(window.findChildren<QMessageBox*>().size(), 1);
    }

    // A box made ahead under one style and shown under another is the box
    // Qt shows under the new one, as a desktop's theme may change between.
    void preparedBoxFollowsAStyleChange()
    {
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        const QString styleBefore = QApplication::style()->name();
        korvessa::PrepareMessageBoxes(window);
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Windows")));
        QPalette dark = QApplication::palette();
        dark.setColor(QPalette::Window, Qt::black);
        dark.setColor(QPalette::WindowText, Qt::white);
        QApplication::setPalette(dark);

        const std::u16string message = u"\u8BF7\u6295\u5165" u"2" u"\u5143";
        MessageBoxCloser closer;
        korvessa::ShowMessage(message);  // the box made ahead
        QCoreApplication::processEvents();
        QApplication::setActiveWindow(nullptr);
        korvessa::ShowMessage(message);  // a box made there and then
        QApplication::setPalette(QPalette());
        QApplication::setStyle(QStyleFactory::create(styleBefore));

        QCOMPARE(closer.Seen().size(), 2);
        QCOMPARE(closer.Seen().first().size, closer.Seen().last().size);
        QCOMPARE(closer.Seen().first().style, closer.Seen().last().style);
        QCOMPARE(closer.Seen().first().windowColour, QColor(Qt::black));
        QCOMPARE(closer.Seen().last().windowColour, QColor(Qt::black));
    }

    // A box made ahead goes with its window; a message after that gets a
    // box of its own.
    void messageAfterThePreparedWindowIsGone()
    {
        auto window = std::make_unique<QWidget>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        korvessa::PrepareMessageBoxes(*window);
        window.reset();
        const MessageBoxCloser closer;
        korvessa::ShowMessage(u"2");
        QCOMPARE(closer.Seen().size(), 1);
        QCOMPARE(closer.Seen().first().text, QStringLiteral("2"));
    }

    // A screen reader says the button's word, not its access key; the
    // screen shows the text as the desktop writes it.
    void buttonIsNamedByItsWord_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::newRow("GNOME's Chinese OK") << QStringLiteral("确定(&O)") << QStringLiteral("确定");
        QTest::newRow("full-width brackets") << QStringLiteral("确定（&O）") << QStringLiteral("确定");
        QTest::newRow("a space before the brackets") << QStringLiteral("OK (&O)") << QStringLiteral("OK");
        QTest::newRow("Qt's own Chinese OK") << QStringLiteral("确定") << QStringLiteral("确定");
        QTest::newRow("an access key inside the word") << QStringLiteral("&OK") << QStringLiteral("OK");
        QTest::newRow("a bracketed ampersand, no key") << QStringLiteral("A (&&) B") << QStringLiteral("A (&) B");
    }

    void buttonIsNamedByItsWord()
    {
        QFETCH(QString, text);
        QFETCH(QString, name);

        OkButtonText theme(text);
        QCoreApplication::installTranslator(&theme);
        QWidget window;
        korvessa::PrepareMessageBoxes(window);
        QCoreApplication::removeTranslator(&theme);
        auto* box = window.findChild<QMessageBox*>();
        QVERIFY(box != nullptr);
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        QVERIFY(ok != nullptr);
        QCOMPARE(ok->text(), text);
        QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(ok);
        QVERIFY(spoken != nullptr);
        QCOMPARE(spoken->text(QAccessible::Name), name);
    }

    void titleWiderThanTheScreenGivesAScreenWideBox()
    {
        QApplication::setApplicationName(QString(400, u'W'));
        const MessageBoxCloser closer;
        korvessa::ShowMessage(u"2");
        QCOMPARE(closer.Seen().size(), 1);
        QCOMPARE(closer.Seen().first().size.width(), QApplication::primaryScreen()->availableGeometry().width());
    }
};

QTEST_MAIN(MessageBoxTest)
#include "tst_message_box.moc"
