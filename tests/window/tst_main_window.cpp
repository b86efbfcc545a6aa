// SPDX-License-Identifier: MIT
// The fare box window, hosted in-process the way the program starts it: its
// layout, look, keyboard and the three events that reach the fare rules.

#include "context_menu.h"
#include "expected_texts.h"
#include "hosted_window.h"
#include "korvessa_project.h"
#include "project.h"
#include "red_ink.h"
#include "spelled_text.h"
#include "text_box.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPointingDevice>
#include <QPushButton>
#include <QRawFont>
#include <QStringList>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

using korvessa::TextBox;

namespace {

// Hosts a new window for each test and data row, pushes keys, clicks and edits into it, then
// checks the two text boxes, the recorded message boxes and the drawn pixels. Because init builds
// the window and cleanup drops it, a row starts with empty boxes and a card holding 10 yuan. Press
// and Type send plain key clicks to the native window, while SendKey, Tap and Hold send events
// stamped from clock_, which init does not reset. Tables hold behaviour as well as values: an
// Action is a lambda that is handed the test object and drives it.
const QString kBanner = QString::fromUtf16(u"\u6B22\u8FCE\u4E58\u5750" u"216" u"\u8DEF\u516C\u4EA4\u8F66\uFF0C"
                                           u"\u4E0A\u8F66\u8BF7\u5237\u5361\uFF08\u6BCF\u6B21\u4E58\u8F66" u"2"
                                           u"\u5143\uFF09");  // 欢迎乘坐216路公交车，上车请刷卡（每次乘车2元）
const QString kBalanceCaption = QString::fromUtf16(u"\u5361\u4E2D\u5269\u4F59\u989D");  // 卡中剩余额
const QString kReaderCaption = QString::fromUtf16(u"\u5237\u5361\u611F\u5E94\u533A");   // 刷卡感应区
const QString kCoinCaption = QString::fromUtf16(u"\u6295\u5E01\u53E3");                 // 投币口
const QString kSong = QString::fromUtf16(u"\u5B8B\u4F53");                              // 宋体
const QString kKai = QString::fromUtf16(u"\u6977\u4F53_GB2312");                        // 楷体_GB2312

const QString kAccepted = QString::fromStdU16String(expected::kAccepted);
const QString kPayTwo = QString::fromStdU16String(expected::kPayTwo);
const QString kRefusal = QString::fromStdU16String(expected::kRefusal);

// The card starts at 10 yuan and a swipe takes 2, so the text after the first swipe is
// BalanceText(8) and after the fifth BalanceText(0). The sixth swipe shows kRefusal instead of a
// balance.
QString BalanceText(int yuan)
{
    return QString::fromStdU16String(expected::Balance(yuan));
}

// Gives decimal channels, so 0xC0C0C0 becomes "rgb(192, 192, 192)". Alpha is left out, so two
// colours that differ only in alpha compare equal.
QString Hex(QRgb rgb)
{
    return QStringLiteral("rgb(%1, %2, %3)").arg(qRed(rgb)).arg(qGreen(rgb)).arg(qBlue(rgb));
}

}  // namespace

// Declared ahead of its definition because Action takes a pointer to it, and Action must itself be
// known before the class body uses it in its tables.
class MainWindowTest;
// What a row does to the window: a key, a click, an edit.
using Action = std::function<void(MainWindowTest*)>;
// Lets an Action travel through QVariant, which addColumn<Action> and QFETCH rely on. It has to
// stand at global scope and ahead of their first use.
Q_DECLARE_METATYPE(Action)

class MainWindowTest : public QObject {
    Q_OBJECT

private:
    // Owns the window. form_ and closer_ are plain pointers taken from it in init, so use them
    // only between init and cleanup.
    std::unique_ptr<HostedWindow> window_;
    korvessa::Form* form_ = nullptr;
    MessageBoxCloser* closer_ = nullptr;

    template <class Control>
    Control* Find(const char* name) const
    {
        return window_->Find<Control>(name);
    }

    QPushButton* Command1() const { return Find<QPushButton>("Command1"); }
    TextBox* Text1() const { return Find<TextBox>("Text1"); }
    TextBox* Text2() const { return Find<TextBox>("Text2"); }
    QString Text1Shown() const { return QString::fromStdU16String(Text1()->Text()); }
    QString Text2Shown() const { return QString::fromStdU16String(Text2()->Text()); }

    // Keys go to the window as the window system delivers them, so they reach
    // whichever control has the focus.
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // windowHandle() is null until the native window exists, so this works only after init has
        // activated the window. keyClick sends both the press and the release.
        QTest::keyClick(form_->windowHandle(), key, modifiers);
    }
    void Type(const QString& keys)
    {
        // toLatin1 turns a character outside Latin-1 into a null character, so Type suits digits,
        // dots and ASCII letters. Chinese text goes in by the clipboard, as in the "paste" row. An
        // empty string sends nothing.
        for (const QChar c : keys)
            QTest::keyClick(form_->windowHandle(), c.toLatin1());
    }
    // The reader's keys as a keyboard sends them: each event stamped with its
    // time in milliseconds, on a clock of the test's own, and delivered to the
    // window, which passes it to the control with the focus.
    void SendKey(QEvent::Type type, Qt::Key key, bool repeat)
    {
        // The keypad's Enter is told from the main one by its key code and by this modifier, so
        // both are set as a real keypad would.
        const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        // Only Space gets a space as its text; any other key gets a carriage return. That is right
        // for Return and Enter, the other two keys used here, so a new key needs its own text.
        QKeyEvent event(type, key, modifiers, key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r"),
                        repeat);
        // The stamp must be set before sending, since sendEvent delivers at once and returns when
        // the window has handled the event. That is also why the event can live on the stack.
        event.setTimestamp(clock_);
        QApplication::sendEvent(form_->windowHandle(), &event);
    }
    // One press, `apart` milliseconds down and as long again before the next event.
    void Tap(Qt::Key key, quint64 apart = 60)
    {
        // With apart = 1 and the clock at 1,000,000, the press is stamped 1,000,000, the release
        // 1,000,001, and a following Tap presses at 1,000,002. With apart = 0 the clock stands
        // still and the stamps are equal.
        SendKey(QEvent::KeyPress, key, false);
        clock_ += apart;
        SendKey(QEvent::KeyRelease, key, false);
        clock_ += apart;
    }
    // How a held key repeats: X and Wayland send a release and a press, both
    // marked as repeats, at the same instant; X's come unmarked where the
    // toolkit did not see the press in time; other systems send presses alone.
    enum class Repeats { Marked, Unmarked, PressesAlone };
    // A key held for a second and a half, repeating 25 times a second after
    // the first half second, as desktops have it.
    void Hold(Qt::Key key, Repeats repeats)
    {
        // The only true press of the hold. Counting from it, the repeats are stamped 500, 540 and
        // so on to 1460 ms, the final release 1500 ms, and the next event comes no earlier than
        // 1560 ms.
        SendKey(QEvent::KeyPress, key, false);
        clock_ += 500;
        // The clock moves in the loop header, after the body, so a repeat's release and press
        // carry the same stamp. In the Unmarked case that shared stamp is all that sets the pair
        // apart from a real release and a new press, which Tap(key, 1) puts a millisecond apart.
        for (int repeat = 0; repeat < 25; ++repeat, clock_ += 40) {
            if (repeats != Repeats::PressesAlone)
                SendKey(QEvent::KeyRelease, key, repeats == Repeats::Marked);
            // PressesAlone is flagged as a repeat too; only Unmarked sends its presses looking
            // like first ones.
            SendKey(QEvent::KeyPress, key, repeats != Repeats::Unmarked);
        }
        // The real release, never flagged as a repeat, which ends the hold in all three modes.
        SendKey(QEvent::KeyRelease, key, false);
        clock_ += 60;
    }
    // Milliseconds, starting well above zero because a stamp of 0 stands for an event without a
    // time. It carries on from row to row, and the rows without times set it to 0 themselves.
    quint64 clock_ = 1'000'000;

    void FocusCoinSlot()
    {
        Text2()->setFocus(Qt::TabFocusReason);
        // Focus may arrive only once the event loop has run, so this polls instead of checking
        // once. Keys typed before then would go to the reader button, which has the focus at
        // start.
        QTRY_COMPARE(QApplication::focusWidget(), Text2());
    }

private slots:
    void initTestCase() { PrepareHostApplication(); }

    // Qt Test runs this before each test function and again before each data row, so balance, coin
    // text and recorded message boxes do not carry over between rows.
    void init()
    {
        window_ = std::make_unique<HostedWindow>();
        form_ = &window_->Form();
        closer_ = &window_->Boxes();
        // Key events sent to the window reach a control only through the focus, so a test is of no
        // use unless the window has become active.
        QVERIFY(window_->Activate());
    }

    void cleanup() { window_.reset(); }

    void windowOpensEmptyWithTheReaderFocused()
    {
        // Runs the event loop for a moment, so that a message box opened by queued start-up work
        // would be on closer_'s list by the time it is checked.
        QTest::qWait(50);
        QCOMPARE(form_->windowTitle(), QStringLiteral("Korvessa"));
        QCOMPARE(form_->size(), QSize(378, 343));
        QCOMPARE(Text1Shown(), QString());
        QCOMPARE(Text2Shown(), QString());
        QCOMPARE(QApplication::focusWidget(), Command1());
        QVERIFY2(closer_->Seen().isEmpty(), "a message box opened at start-up");
    }

    // Rectangles are x, y, width and height in the form's coordinates. Label2 covers x 0 to 128
    // and Text1 begins at x 128, a one-pixel overlap that labelsLieBeneathTheBoxesAndTheButton
    // depends on.
    void controlsSitWhereTheLayoutPutsThem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Label1, the banner") << "Label1" << QRect(16, 8, 345, 57) << kBanner;
        QTest::newRow("Label2, balance caption") << "Label2" << QRect(0, 96, 129, 33) << kBalanceCaption;
        QTest::newRow("Text1, the balance box") << "Text1" << QRect(128, 88, 217, 41) << QString();
        QTest::newRow("Command1, the card reader") << "Command1" << QRect(48, 152, 297, 129) << kReaderCaption;
        QTest::newRow("Label3, coin slot caption") << "Label3" << QRect(8, 296, 105, 33) << kCoinCaption;
        QTest::newRow("Text2, the coin slot") << "Text2" << QRect(120, 296, 177, 27) << QString();
    }

    void controlsSitWhereTheLayoutPutsThem()
    {
        QFETCH(QString, name);
        QFETCH(QRect, rect);
        QFETCH(QString, caption);
        auto* control = form_->findChild<QWidget*>(name);
        QVERIFY2(control != nullptr, qPrintable(name));
        QCOMPARE(control->geometry(), rect);

        QString shown;
        // Captions are read according to the control's type. A control of another type would leave
        // shown empty and so match an empty caption; add a branch here when adding such a control.
        if (auto* label = qobject_cast<QLabel*>(control))
            shown = label->text();
        else if (auto* button = qobject_cast<QPushButton*>(control))
            shown = button->text();
        else if (auto* box = qobject_cast<TextBox*>(control))
            shown = QString::fromStdU16String(box->Text());
        QCOMPARE(Spelled(shown.toStdU16String()), Spelled(caption.toStdU16String()));

        // Resizing and maximising move nothing.
        form_->resize(700, 560);
        QCOMPARE(control->geometry(), rect);
        form_->showMaximized();
        QCOMPARE(control->geometry(), rect);
    }

    void labelsLieBeneathTheBoxesAndTheButton()
    {
        // Label2 runs one pixel into Text1; the box must be the one on top.
        const QPoint overlap = Text1()->geometry().topLeft() + QPoint(0, 12);
        // The point is (128, 100): the first column of Text1, which is also the last column of
        // Label2, at a height that both cover.
        QWidget* onTop = form_->childAt(overlap);
        // childAt returns the innermost widget, which for a text box is normally its viewport and
        // not the box itself, so a descendant of Text1 counts as well.
        QVERIFY2(onTop == Text1() || Text1()->isAncestorOf(onTop), qPrintable(onTop->objectName()));
        // Qt keeps child widgets in stacking order, later ones on top. A label with a smaller
        // index than a control therefore lies beneath it, even where the two do not overlap today.
        const QList<QWidget*> order = form_->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (const char* label : {"Label1", "Label2", "Label3"})
            for (QWidget* control : {static_cast<QWidget*>(Command1()), static_cast<QWidget*>(Text1()),
                                     static_cast<QWidget*>(Text2())})
                QVERIFY2(order.indexOf(Find<QLabel>(label)) < order.indexOf(control), label);
    }

    void fontsAreTheRequestedFacesOrTheirSameStyleFallbacks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::addColumn<qreal>("points");
        QTest::addColumn<QString>("glyphs");  // every character this control ever shows
        QTest::newRow("Label1") << "Label1" << kSong << 15.75 << kBanner;
        QTest::newRow("Label2") << "Label2" << kSong << 15.0 << kBalanceCaption;
        QTest::newRow("Label3") << "Label3" << kSong << 15.0 << kCoinCaption;
        // One balance text supplies the wording that surrounds the number, and the ten digits
        // cover whatever other balance may stand in it.
        QTest::newRow("Text1") << "Text1" << kSong << 12.0 << BalanceText(8) + kRefusal + QStringLiteral("0123456789");
        QTest::newRow("Text2") << "Text2" << kSong << 12.0 << QStringLiteral("0123456789.") + kPayTwo;
        QTest::newRow("Command1") << "Command1" << kKai << 21.75 << kReaderCaption;
    }

    void fontsAreTheRequestedFacesOrTheirSameStyleFallbacks()
    {
        QFETCH(QString, name);
        QFETCH(QString, family);
        QFETCH(qreal, points);
        QFETCH(QString, glyphs);
        // The style sheet names the Windows face or, on a machine without it,
        // a face of the same style that stands in for it, which must be drawn
        // as named, with Chinese: not the default face with the Chinese left
        // to fallbacks. A stand-in may be listed under another of its names,
        // as in a Chinese session, and is then found by any of them.
        const QFont font = form_->findChild<QWidget*>(name)->font();
        // QFontInfo tells which face is really used, whereas font() only tells which was asked
        // for. If the two differ, the toolkit has substituted a face, and the next check fails.
        const QString resolved = QFontInfo(font).family();
        QCOMPARE(resolved, font.family());
        QVERIFY2(QFontDatabase::writingSystems(resolved).contains(QFontDatabase::SimplifiedChinese),
                 qPrintable(resolved));
        // Stays empty when the project lists no entry for this family, and then the any_of below
        // is false and the row fails.
        QStringList sameStyle;
        for (const korvessa::FontStandIns& standIns : korvessa::KorvessaProject().Fonts)
            if (QString::fromStdU16String(standIns.Face) == family) {
                sameStyle << family;
                for (const std::u16string& standIn : standIns.SameStyle)
                    sameStyle << QString::fromStdU16String(standIn);
            }
        // Candidates are compared after being resolved the same way as the control's font, so a
        // face that is listed under one name and reported under another still matches.
        QVERIFY2(std::any_of(sameStyle.cbegin(), sameStyle.cend(),
                             [&](const QString& face) { return QFontInfo(QFont(face)).family() == resolved; }),
                 qPrintable(resolved + QStringLiteral(" is none of ") + sameStyle.join(QStringLiteral(", "))));
        // pointSizeF is -1 for a font sized in pixels, so this also requires the size to be given
        // in points. The expected sizes are whole or end in .75, which a double holds exactly.
        QCOMPARE(font.pointSizeF(), points);
        QCOMPARE(font.weight(), QFont::Normal);
        QVERIFY(!font.italic() && !font.underline() && !font.strikeOut());

        // A raw font is a single physical face without the fallback merging of QFont.
        // supportsCharacter therefore says whether this face has the glyph, where ordinary drawing
        // would quietly borrow it from another.
        const QRawFont face = QRawFont::fromFont(font, QFontDatabase::SimplifiedChinese);
        QVERIFY2(face.isValid(), qPrintable(QFontInfo(font).family()));
        for (const QChar c : glyphs)
            QVERIFY2(face.supportsCharacter(c),
                     qPrintable(QStringLiteral("%1 has no glyph for %2 (U+%3)")
                                    .arg(face.familyName(), QString(c), QString::number(c.unicode(), 16))));
    }

    // Text1 stands for the Song controls and Command1 is the one Kai control. Raw fonts are
    // compared, so two different requested names that end in the same face fail.
    void kaiAndSongResolveToDifferentStyles()
    {
        // A fallback to one general face would lose the reader button's brush style.
        const QString song = QRawFont::fromFont(Text1()->font(), QFontDatabase::SimplifiedChinese).familyName();
        const QString kai = QRawFont::fromFont(Command1()->font(), QFontDatabase::SimplifiedChinese).familyName();
        QVERIFY2(song != kai, qPrintable(song + QStringLiteral(" / ") + kai));
    }

    void bannerWrapsOntoTwoCentredLines()
    {
        // Widget coordinates are used below directly as image pixels, which holds at a device
        // pixel ratio of 1; a grab at a higher ratio has more pixels than the widget has points.
        const QImage image = form_->grab().toImage();
        const QRect label = Find<QLabel>("Label1")->geometry();
        // Rows that hold red text, gathered into bands of text lines.
        QList<QPair<int, int>> lines;
        // Counts the rows without red since the last row with red. It starts above zero so that
        // the first red row opens a new band; at zero the code would call last() on an empty list.
        int gap = 100;
        for (int y = label.top(); y <= label.bottom(); ++y) {
            // Both ends start just outside the label on the wrong side, so left > right afterwards
            // means that the row held no red pixel.
            int left = label.right() + 1;
            int right = label.left() - 1;
            for (int x = label.left(); x <= label.right(); ++x) {
                if (IsRedInk(image.pixel(x, y))) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
            if (left > right) {
                ++gap;
                continue;
            }
            // A single empty row is enough to start a new band. Red in rows 20 and 21, none in 22
            // and red again in 23 gives two bands, while adjoining rows widen the band's left and
            // right ends.
            if (gap > 0)
                lines << QPair<int, int>{left, right};
            else
                lines.last() = {std::min(lines.last().first, left), std::max(lines.last().second, right)};
            gap = 0;
        }
        QCOMPARE(lines.size(), 2);

        for (const auto& [left, right] : lines) {
            const double centre = (left + right) / 2.0;
            // The label runs from x 16 to 360, so its centre is 188. A line from 60 to 315 has its
            // centre at 187.5 and passes; the two pixels allow for uneven space beside the outer
            // glyphs.
            QVERIFY2(std::abs(centre - (label.left() + label.right()) / 2.0) <= 2.0,
                     qPrintable(QStringLiteral("line from x=%1 to x=%2 is off centre").arg(left).arg(right)));
        }
    }

    // The points are chosen clear of text and borders. (2, 98) lies inside Label2, left of its
    // caption, and the two reader points lie 8 pixels in from the button's corners at (48, 152)
    // and (344, 280).
    void coloursAsRendered_data()
    {
        QTest::addColumn<QPoint>("where");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("window background") << QPoint(4, 80) << QColor(192, 192, 192);
        QTest::newRow("window shows through Label2") << QPoint(2, 98) << QColor(192, 192, 192);
        QTest::newRow("balance box background") << QPoint(340, 124) << QColor(255, 255, 128);
        QTest::newRow("coin slot background") << QPoint(290, 318) << QColor(255, 255, 128);
        QTest::newRow("reader face, top left") << QPoint(56, 160) << QColor(255, 128, 0);
        QTest::newRow("reader face, bottom right") << QPoint(336, 272) << QColor(255, 128, 0);
    }

    void coloursAsRendered()
    {
        QFETCH(QPoint, where);
        QFETCH(QColor, colour);
        const QImage image = form_->grab().toImage();
        QCOMPARE(Hex(image.pixel(where)), Hex(colour.rgb()));
    }

    void readerFaceIsFlatAcrossItsWholeFace()
    {
        // The style's gradient would shade the face; only the caption may differ.
        const QImage image = form_->grab().toImage();
        // Four pixels are cut from each side so that the button's frame is not measured as face.
        const QRect face = Command1()->geometry().adjusted(4, 4, -4, -4);
        const QRect caption = QRect(QPoint(0, 0), QFontMetrics(Command1()->font()).size(0, kReaderCaption))
                                  .adjusted(-4, -4, 4, 4);
        const QRect captionArea = QRect(face.center() - caption.center(), caption.size());
        for (int y = face.top(); y <= face.bottom(); ++y)
            for (int x = face.left(); x <= face.right(); ++x)
                if (!captionArea.contains(x, y) && image.pixel(x, y) != qRgb(255, 128, 0))
                    QFAIL(qPrintable(QStringLiteral("face at (%1, %2) is %3").arg(x).arg(y).arg(Hex(image.pixel(x, y)))));
    }

    void textColoursAsRendered()
    {
        // Both boxes need text before their colours can be judged: the 8 fills the coin slot and
        // brings one message box, and the click puts a balance into the other box.
        FocusCoinSlot();
        Type(QStringLiteral("8"));
        Command1()->click();
        QCOMPARE(closer_->Seen().size(), 1);
        const QImage image = form_->grab().toImage();
        // The three-pixel inset keeps the box's border out, so that only the text and its
        // background are searched for red.
        QVERIFY2(HasRedInk(image, Text2()->geometry().adjusted(3, 3, -3, -3)), "coin slot text is not red");
        QVERIFY2(!HasRedInk(image, Text1()->geometry().adjusted(3, 3, -3, -3)), "balance text should be window-text coloured");
        for (const char* label : {"Label1", "Label2", "Label3"})
            QVERIFY2(HasRedInk(image, Find<QLabel>(label)->geometry()), label);
    }

    // Five swipes take the card from 10 to 0 and the sixth is refused, hence six clicks.
    void refusalShowsWholeOnTwoLinesOfTheBalanceBox()
    {
        for (int i = 0; i < 6; ++i)
            Command1()->click();
        QCOMPARE(Text1Shown(), kRefusal);
        const QTextBlock block = Text1()->document()->firstBlock();
        // lineCount counts lines after wrapping within one paragraph. The refusal has to fit
        // without scrolling, so the height of the whole paragraph is then held against the
        // viewport.
        QCOMPARE(block.layout()->lineCount(), 2);
        const QRectF bounds = Text1()->document()->documentLayout()->blockBoundingRect(block);
        QVERIFY2(bounds.height() <= Text1()->viewport()->height(),
                 qPrintable(QStringLiteral("two lines need %1 px, the box shows %2")
                                .arg(bounds.height())
                                .arg(Text1()->viewport()->height())));
    }

    void tabCyclesReaderBalanceCoinSlot_data()
    {
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Tab goes forward") << false;
        QTest::newRow("Shift+Tab goes back") << true;
    }

    void tabCyclesReaderBalanceCoinSlot()
    {
        QFETCH(bool, backwards);
        QList<QWidget*> cycle{Command1(), Text1(), Text2()};
        if (backwards)
            cycle = {Command1(), Text2(), Text1()};
        // Focus starts on the reader, index 0. Forward, step 1 expects index 1, Text1, step 2
        // Text2 and step 3 the reader again; six steps go round twice and so show that the cycle
        // closes.
        for (int step = 1; step <= 6; ++step) {
            // Toolkits report Shift+Tab as a key of its own, Backtab, with Shift held, so sending
            // Tab with Shift would not be the same event.
            if (backwards)
                Press(Qt::Key_Backtab, Qt::ShiftModifier);
            else
                Press(Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), cycle.at(step % 3));
        }
        // A text box can take Tab as a character; both must still be empty after the focus has
        // passed through them.
        QCOMPARE(Text1Shown(), QString());
        QCOMPARE(Text2Shown(), QString());
        QVERIFY2(closer_->Seen().isEmpty(), "Tab went into the coin slot");
    }

    void readerSwipes_data()
    {
        QTest::addColumn<Action>("press");
        QTest::newRow("Enter") << Action([](MainWindowTest* t) { t->Press(Qt::Key_Return); });
        QTest::newRow("keypad Enter") << Action([](MainWindowTest* t) { t->Press(Qt::Key_Enter, Qt::KeypadModifier); });
        QTest::newRow("Space") << Action([](MainWindowTest* t) { t->Press(Qt::Key_Space); });
        QTest::newRow("mouse click") << Action([](MainWindowTest* t) { QTest::mouseClick(t->Command1(), Qt::LeftButton); });
        // A fare box's touch screen: Qt makes the click from the tap.
        QTest::newRow("tap on a touch screen") << Action([](MainWindowTest* t) {
            // Static so that the touch device is made once and serves later runs of this row.
            static QPointingDevice* const screen = QTest::createTouchDevice();
            const QPoint centre = t->Command1()->rect().center();
            // The object returned by touchEvent sends its event when it is destroyed at the end of
            // the statement. Press and release must therefore be two statements to arrive as two
            // events.
            QTest::touchEvent(t->Command1(), screen).press(0, centre);
            QTest::touchEvent(t->Command1(), screen).release(0, centre);
        });
    }

    void readerSwipes()
    {
        QFETCH(Action, press);
        press(this);
        QCOMPARE(Text1Shown(), BalanceText(8));
    }

    // A fare reader charges a card once per tap: a key or a button held down
    // is one swipe however long it is held, and the next press swipes again
    // at once, however soon it comes.
    void onePressIsOneFare_data()
    {
        QTest::addColumn<Action>("press");
        QTest::addColumn<int>("fares");
        const struct {
            const char* name;
            Qt::Key key;
        } keys[] = {{"Enter", Qt::Key_Return}, {"keypad Enter", Qt::Key_Enter}, {"Space", Qt::Key_Space}};
        // The init-capture key = key is needed because C++17 does not let a lambda capture a
        // structured binding by name. addRow is used here since it formats the row's name, which
        // newRow does not.
        for (const auto& [name, key] : keys) {
            QTest::addRow("%s held, repeating", name) << Action([key = key](MainWindowTest* t) {
                t->Hold(key, Repeats::Marked);
            }) << 1;
            QTest::addRow("%s held, repeats not marked as such", name) << Action([key = key](MainWindowTest* t) {
                t->Hold(key, Repeats::Unmarked);
            }) << 1;
            QTest::addRow("%s held, repeating in presses alone", name) << Action([key = key](MainWindowTest* t) {
                t->Hold(key, Repeats::PressesAlone);
            }) << 1;
            // The stamps run press 0, release 1, press 2 and so on, counted from the start. A
            // filter that dropped presses following too soon after a release would give fewer than
            // three fares.
            QTest::addRow("%s pressed three times, a millisecond apart", name) << Action([key = key](MainWindowTest* t) {
                for (int i = 0; i < 3; ++i)
                    t->Tap(key, 1);
            }) << 3;
            // As Qt's bridge to a screen reader passes keys on.
            QTest::addRow("%s pressed three times, the events without times", name) << Action([key = key](MainWindowTest* t) {
                // With the clock at 0 and no time between events, all six events are stamped 0.
                // Release and next press then share a stamp, as in an unmarked repeat, yet they
                // must count as separate presses.
                t->clock_ = 0;
                for (int i = 0; i < 3; ++i)
                    t->Tap(key, 0);
            }) << 3;
        }
        QTest::newRow("Enter held, then Enter at once") << Action([](MainWindowTest* t) {
            t->Hold(Qt::Key_Return, Repeats::Marked);
            t->Tap(Qt::Key_Return, 1);
        }) << 2;
        QTest::newRow("mouse button held past the toolkit's repeat delay") << Action([](MainWindowTest* t) {
            QPushButton* button = t->Command1();
            QTest::mousePress(button, Qt::LeftButton);
            // Waits out the delay and three repeat intervals, 600 ms with Qt's defaults of 300 and
            // 100. A button with auto-repeat on would have clicked several times by then.
            QTest::qWait(button->autoRepeatDelay() + 3 * button->autoRepeatInterval());
            QTest::mouseRelease(button, Qt::LeftButton);
        }) << 1;
        // Through the window, as a window system sends it: two presses and
        // releases, the second press also a double click.
        QTest::newRow("a double click") << Action([](MainWindowTest* t) {
            // Uses geometry(), in the form's coordinates, because the event goes to the window.
            // The touch row uses rect() because its event goes to the button itself.
            const QPoint centre = t->Command1()->geometry().center();
            QTest::mouseDClick(t->form_->windowHandle(), Qt::LeftButton, Qt::NoModifier, centre);
        }) << 2;
    }

    void onePressIsOneFare()
    {
        QFETCH(Action, press);
        QFETCH(int, fares);
        press(this);
        // Three fares leave 10 - 2 * 3 = 4, and the Space press below then leaves 2. A row may
        // take at most four fares, or that last press would be refused and show no balance.
        QCOMPARE(Text1Shown(), BalanceText(10 - 2 * fares));
        QVERIFY2(!Command1()->isDown(), "the reader still shows pressed once nothing holds it");
        // Nothing held is left behind: the next press takes the next fare.
        Press(Qt::Key_Space);
        QCOMPARE(Text1Shown(), BalanceText(10 - 2 * (fares + 1)));
        QCOMPARE(QApplication::focusWidget(), Command1());
    }

    // The fare is taken on the press: the balance already reads 8 while Space is down, and the
    // release must not take a second one.
    void spaceShowsTheReaderPressedWhileHeld()
    {
        SendKey(QEvent::KeyPress, Qt::Key_Space, false);
        QVERIFY(Command1()->isDown());
        QCOMPARE(Text1Shown(), BalanceText(8));
        SendKey(QEvent::KeyRelease, Qt::Key_Space, false);
        QVERIFY(!Command1()->isDown());
        QCOMPARE(Text1Shown(), BalanceText(8));
    }

    void swipesByKeyRunTheCardDown()
    {
        // Five balances and then two refusals, so that a swipe on an already refused card is
        // covered as well.
        const QStringList expected{BalanceText(8), BalanceText(6), BalanceText(4), BalanceText(2),
                                   BalanceText(0), kRefusal,       kRefusal};
        for (const QString& text : expected) {
            Tap(Qt::Key_Return);
            QCOMPARE(Spelled(Text1Shown().toStdU16String()), Spelled(text.toStdU16String()));
        }
        QCOMPARE(QApplication::focusWidget(), Command1());
    }

    void typingInTheBalanceBoxChangesNothing()
    {
        Text1()->setFocus(Qt::TabFocusReason);
        Type(QStringLiteral("99"));
        // In this box Enter is an ordinary edit that adds a line break, not a swipe. The later
        // click replaces the whole typed text with the balance.
        Press(Qt::Key_Return);
        Type(QStringLiteral("x"));
        QCOMPARE(Text1Shown(), QStringLiteral("99\nx"));
        QVERIFY(closer_->Seen().isEmpty());
        Command1()->click();
        QCOMPARE(Text1Shown(), BalanceText(8));
    }

    // Neither box opens with anything to undo or redo, and Ctrl+Z before any
    // typing leaves nothing to redo; each box's own menu says so.
    void freshBoxesOfferNoUndoOrRedo_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("pressCtrlZ");
        for (const char* box : {"Text1", "Text2"}) {
            QTest::addRow("%s, fresh", box) << box << false;
            QTest::addRow("%s, after Ctrl+Z", box) << box << true;
        }
    }

    void freshBoxesOfferNoUndoOrRedo()
    {
        QFETCH(QString, box);
        QFETCH(bool, pressCtrlZ);
        auto* textBox = Find<TextBox>(qPrintable(box));
        textBox->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), textBox);
        if (pressCtrlZ)
            Press(Qt::Key_Z, Qt::ControlModifier);
        const QMap<QString, bool> menu = RightClickMenu(*textBox);
        QVERIFY2(!menu.isEmpty(), "a right-click should open the box's menu");
        // The default of true makes a missing entry fail. Without it, a menu lacking the undo or
        // redo action would pass as having it disabled.
        QCOMPARE(menu.value(QStringLiteral("edit-undo"), true), false);
        QCOMPARE(menu.value(QStringLiteral("edit-redo"), true), false);
        QVERIFY2(closer_->Seen().isEmpty(), "nothing was typed, yet a message box opened");
    }

    void everyCoinSlotKeyChecksTheWholeText_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("messages");
        // Messages are listed one per key, each for the text so far. Typing "2.0" checks "2", "2."
        // and "2.0", and all three count as 2; typing "20" checks "2" and then "20", which is
        // refused.
        QTest::newRow("2 is accepted") << "2" << QStringList{kAccepted};
        QTest::newRow("20 key by key: accepted, then refused") << "20" << QStringList{kAccepted, kPayTwo};
        QTest::newRow("2.0 key by key: accepted three times") << "2.0" << QStringList{kAccepted, kAccepted, kAccepted};
        QTest::newRow("3 is refused") << "3" << QStringList{kPayTwo};
        QTest::newRow("letters are refused") << "ab" << QStringList{kPayTwo, kPayTwo};
    }

    void everyCoinSlotKeyChecksTheWholeText()
    {
        QFETCH(QString, keys);
        QFETCH(QStringList, messages);
        FocusCoinSlot();
        Type(keys);
        QCOMPARE(closer_->SeenTexts(), messages);
        QCOMPARE(Text2Shown(), keys);
        // Coins and card are separate: checking the coin slot must write nothing into the balance
        // box.
        QCOMPARE(Text1Shown(), QString());
    }

    void messageBoxIsPlainWithOneOkButton()
    {
        FocusCoinSlot();
        Type(QStringLiteral("2"));
        QCOMPARE(closer_->Seen().size(), 1);
        const MessageBoxCloser::SeenBox box = closer_->Seen().first();
        QCOMPARE(box.title, QStringLiteral("Korvessa"));
        QCOMPARE(Spelled(box.text.toStdU16String()), Spelled(kAccepted.toStdU16String()));
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.buttonTexts.size(), 1);
        QCOMPARE(box.standardButtons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void messageBoxTextIsInTheSongFaceAlone_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::newRow("accepted, with 216 and an ASCII comma") << "2";
        QTest::newRow("asked for 2") << "3";
    }

    void messageBoxTextIsInTheSongFaceAlone()
    {
        // As a Chinese Windows shows it: the digits in the same face as the
        // characters round them, and the button's 确定 too, whatever the locale.
        QFETCH(QString, keys);
        FocusCoinSlot();
        Type(keys);
        QCOMPARE(closer_->Seen().size(), 1);
        const QRawFont song = QRawFont::fromFont(Text1()->font(), QFontDatabase::SimplifiedChinese);
        const QList<QRawFont> faces = closer_->Seen().first().TextFaces();
        QStringList names;
        for (const QRawFont& face : faces)
            names << face.familyName();
        // The size is tested first, so first() is not reached on an empty list. A second face
        // would mean that digits or button text were drawn in another font than the characters
        // beside them.
        QVERIFY2(faces.size() == 1 && MessageBoxCloser::SameFace(faces.first(), song),
                 qPrintable(QStringLiteral("drawn in %1, not in %2 alone")
                                .arg(names.join(QStringLiteral(" and ")), song.familyName())));
    }

    void eachKindOfEditIsOneCheck_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<Action>("edit");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QStringList>("messages");
        // An empty text is checked like any other and does not count as 2, so clearing the box
        // brings the request to pay 2.
        QTest::newRow("Backspace to empty asks for 2") << "2" << Action([](MainWindowTest* t) {
            t->Press(Qt::Key_Backspace);
        }) << "" << QStringList{kPayTwo};
        // Several characters arrive in one edit and bring one message, where typing them would
        // bring one for each key. The amount is accepted with the yuan sign after it.
        QTest::newRow("paste") << "" << Action([](MainWindowTest* t) {
            QApplication::clipboard()->setText(QStringLiteral("2.0\u5143"));
            t->Press(Qt::Key_V, Qt::ControlModifier);
        }) << QStringLiteral("2.0\u5143") << QStringList{kAccepted};
        QTest::newRow("select all changes nothing") << "2" << Action([](MainWindowTest* t) {
            t->Press(Qt::Key_A, Qt::ControlModifier);
        }) << "2" << QStringList{};
        // Shift+Left selects the 5, and cutting it leaves "2", which is accepted. The two messages
        // from typing "25" are forgotten before the edit.
        QTest::newRow("cut") << "25" << Action([](MainWindowTest* t) {
            t->Press(Qt::Key_Left, Qt::ShiftModifier);
            t->Press(Qt::Key_X, Qt::ControlModifier);
        }) << "2" << QStringList{kAccepted};
        QTest::newRow("undo") << "2" << Action([](MainWindowTest* t) {
            t->Press(Qt::Key_Z, Qt::ControlModifier);
        }) << "" << QStringList{kPayTwo};
        // The event goes straight to the coin slot, since an input method commits text without any
        // key press.
        QTest::newRow("input method commit") << "" << Action([](MainWindowTest* t) {
            QInputMethodEvent commit;
            commit.setCommitString(QStringLiteral("2"));
            QApplication::sendEvent(t->Text2(), &commit);
        }) << "2" << QStringList{kAccepted};
        // The selected 2 is replaced by another 2, so the text ends as it was and no message is
        // due, although an edit took place.
        QTest::newRow("typing over a selection with the same digit") << "2" << Action([](MainWindowTest* t) {
            t->Press(Qt::Key_A, Qt::ControlModifier);
            t->Type(QStringLiteral("2"));
        }) << "2" << QStringList{};
        QTest::newRow("Enter adds a line break after the amount") << "2" << Action([](MainWindowTest* t) {
            t->Press(Qt::Key_Return);
        }) << "2\n" << QStringList{kAccepted};
    }

    void eachKindOfEditIsOneCheck()
    {
        QFETCH(QString, start);
        QFETCH(Action, edit);
        QFETCH(QString, after);
        QFETCH(QStringList, messages);
        FocusCoinSlot();
        Type(start);
        // Typing the start text brings messages of its own; dropping them here leaves only those
        // of the edit under test.
        closer_->Forget();
        edit(this);
        // Gives queued work time to run, so that a second, late message for the same edit would be
        // caught.
        QTest::qWait(20);
        QCOMPARE(Text2Shown(), after);
        QCOMPARE(closer_->SeenTexts(), messages);
    }

    void payingLeavesTheCardAlone()
    {
        for (int i = 0; i < 5; ++i)
            Command1()->click();
        QCOMPARE(Text1Shown(), BalanceText(0));
        FocusCoinSlot();
        Type(QStringLiteral("2"));
        QCOMPARE(closer_->SeenTexts(), QStringList{kAccepted});
        QCOMPARE(Text1Shown(), BalanceText(0));
        // After the coins were accepted the card still has nothing on it. Had the payment been
        // added to the card, this swipe would show a balance and not the refusal.
        Command1()->click();
        QCOMPARE(Text1Shown(), kRefusal);
        QCOMPARE(Text2Shown(), QStringLiteral("2"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the code moc generates for it has to be
// included after the class, or linking fails.
QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
