// SPDX-License-Identifier: MIT
// What one check of the coin box costs as the text in it grows, through the
// real window: a text is pasted into the empty coin box Text2, which raises
// Change; the check runs, its message box opens and is answered, and the
// window repaints. The fare rule alone is timed on the same texts beside it.
// One row for each kind of text and size, each a tenfold step:
//
//   QT_QPA_PLATFORM=offscreen korvessa_coin_cost -median 5
//
// Emptying the box between runs is a change of its own, with a box of its
// own, and must stay off the clock, which QBENCHMARK's repeated block cannot
// do; so each run through the window is timed once, to the nanosecond, and
// -median repeats it. Prints figures and judges nothing but that each paste
// gives exactly one box with the rule's own message.

#include "fare_state.h"
#include "one_window_test.h"
#include "text_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTest>

#include <string>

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

private slots:
    void throughTheWindow_data() { AddTextRows(); }
    void throughTheWindow()
    {
        QFETCH(QString, text);
        auto* coinBox = window_->Find<TextBox>("Text2");
        coinBox->clear();
        QApplication::processEvents();
        window_->Boxes().Forget();

        QElapsedTimer clock;
        clock.start();
        coinBox->insertPlainText(text);  // what a paste does
        QApplication::processEvents();   // the repaint it asked for
        QTest::setBenchmarkResult(static_cast<qreal>(clock.nsecsElapsed()) / 1e6, QTest::WalltimeMilliseconds);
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
