// SPDX-License-Identifier: MIT
// What one check of the coin box costs as the text in it grows, through the
// real window, on an X server: a text comes into the empty coin box Text2,
// which raises Change; the check runs, its message box opens and is
// answered, and the window repaints. The text comes in two ways: a paste
// from the X clipboard, which xclip owns, as a passenger pastes what another
// program copied, and which keeps at most kMostPasted characters of it; and
// an insert of the whole text at the cursor, as no passenger can, which
// shows what the box itself costs for a text of that size. The fare rule
// alone is timed on the same texts beside them. One row for each kind of
// text and size, each a tenfold step:
//
//   QT_QPA_PLATFORM=xcb korvessa_coin_cost -median 5
//
// Emptying the box between runs is a change of its own, with a box of its
// own, and must stay off the clock, which QBENCHMARK's repeated block cannot
// do; so each run through the window is timed once, to the nanosecond, and
// -median repeats it. Prints figures and judges nothing but that each text
// that comes in gives exactly one box with the rule's own message.

#include "clipboard_owner.h"
#include "fare_state.h"
#include "one_window_test.h"
#include "text_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTest>

#include <string>

using korvessa::kMostPasted;
using korvessa::TextBox;

namespace {

QString Cycled(const char* alphabet, qsizetype size)
{
    const QString letters = QString::fromLatin1(alphabet);
    QString text;
    text.reserve(size);
    for (qsizetype i = 0; i < size; ++i)
        text.append(letters[i % letters.size()]);
    return text;
}

void AddTextRows()
{
    QTest::addColumn<QString>("text");
    const struct {
        const char* name;
        qsizetype chars;
    } sizes[] = {{"1 KB", 1'000}, {"10 KB", 10'000}, {"100 KB", 100'000}, {"1 MB", 1'000'000}};
    for (const auto& size : sizes) {
        QTest::addRow("digits, %s", size.name) << Cycled("1234567890", size.chars);
        QTest::addRow("letters, %s", size.name) << Cycled("abcdefghijklmnopqrstuvwxyz", size.chars);
        QTest::addRow("blanks then 2, %s", size.name) << QString(size.chars - 1, u' ') + u'2';
    }
}

std::u16string RuleMessage(const QString& text)
{
    korvessa::FareState state;
    korvessa::InitFareState(state);
    return korvessa::CheckCoin(state, text.toStdU16String());
}

}  // namespace

class CoinCost : public OneWindowTest {
    Q_OBJECT

    // The empty coin box with the focus, and no box seen yet.
    TextBox* EmptyCoinBox()
    {
        auto* coinBox = window_->Find<TextBox>("Text2");
        coinBox->clear();
        coinBox->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        window_->Boxes().Forget();
        return coinBox;
    }

    static void SetResult(const QElapsedTimer& clock)
    {
        QTest::setBenchmarkResult(static_cast<qreal>(clock.nsecsElapsed()) / 1e6, QTest::WalltimeMilliseconds);
    }

private slots:
    void pastedThroughTheWindow_data() { AddTextRows(); }
    void pastedThroughTheWindow()
    {
        QFETCH(QString, text);
        if (QApplication::platformName() != QLatin1String("xcb"))
            QSKIP("pastes through the X clipboard: needs QT_QPA_PLATFORM=xcb");
        EmptyCoinBox();
        const ClipboardOwner owner(text);

        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(window_->Window(), Qt::Key_V, Qt::ControlModifier);
        QApplication::processEvents();  // the repaint it asked for
        SetResult(clock);
        const QString kept = text.left(kMostPasted);  // all of one character a code unit
        QCOMPARE(window_->Boxes().SeenTexts(), QStringList{QString::fromStdU16String(RuleMessage(kept))});
    }

    void insertedThroughTheWindow_data() { AddTextRows(); }
    void insertedThroughTheWindow()
    {
        QFETCH(QString, text);
        auto* coinBox = EmptyCoinBox();

        QElapsedTimer clock;
        clock.start();
        coinBox->insertPlainText(text);
        QApplication::processEvents();  // the repaint it asked for
        SetResult(clock);
        QCOMPARE(window_->Boxes().SeenTexts(), QStringList{QString::fromStdU16String(RuleMessage(text))});
    }

    void ruleAlone_data() { AddTextRows(); }
    void ruleAlone()
    {
        QFETCH(QString, text);
        const std::u16string typed = text.toStdU16String();
        korvessa::FareState state;
        korvessa::InitFareState(state);
        QBENCHMARK {
            (void)korvessa::CheckCoin(state, typed);
        }
    }
};

QTEST_MAIN(CoinCost)
#include "coin_cost.moc"
