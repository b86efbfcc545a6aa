// SPDX-License-Identifier: MIT
// A long day at the fare box in one process: 10,000 swipes and 10,000 changes
// of the coin slot through the real window on an X server, every message box
// shown, painted and answered. The texts must stay exact and nothing may pile
// up: no widget, no object, and (under the sanitizer build) no leak; the coin
// slot's undo history stays bounded, and after the first 100 rounds the
// resident memory grows by less than a megabyte. A box answered before it
// painted would miss what painting keeps: each box's OK icon, drawn into
// Qt's pixmap cache, took 1.9 kB for good until the boxes shared one.

#include "expected_texts.h"
#include "one_window_test.h"
#include "text_box.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <unistd.h>

using korvessa::TextBox;

namespace {

constexpr int kRounds = 10'000;
constexpr int kWarmUpRounds = 100;
constexpr qint64 kMostGrowthKilobytes = 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // whose allocator keeps freed memory a while
#else
constexpr bool kSanitized = false;
#endif

const QString kAccepted = QString::fromStdU16String(expected::kAccepted);
const QString kPayTwo = QString::fromStdU16String(expected::kPayTwo);
const QString kRefusal = QString::fromStdU16String(expected::kRefusal);

// What the balance box shows after a swipe: 8, 6, 4, 2 and 0 left, then the
// refusal for ever; a balance below 0 would show up here as a wrong text.
QString AfterSwipe(int swipe)
{
    if (swipe <= 5)
        return QString::fromStdU16String(expected::Balance(10 - 2 * swipe));
    return kRefusal;
}

qint64 ResidentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) / 1024 : -1;
}

}  // namespace

class SoakTest : public OneWindowTest {
    Q_OBJECT

private slots:
    void tenThousandSwipesAndCoinChanges()
    {
        QVERIFY2(QApplication::platformName() == QLatin1String("xcb"), "runs on an X server, with real boxes");
        window_->Boxes().AnswerOncePainted();
        auto* reader = window_->Find<QPushButton>("Command1");
        auto* balanceBox = window_->Find<TextBox>("Text1");
        auto* coinSlot = window_->Find<TextBox>("Text2");
        qsizetype widgetsAfterWarmUp = 0;
        qsizetype objectsAfterWarmUp = 0;
        qint64 residentAfterWarmUp = 0;

        for (int round = 1; round <= kRounds; ++round) {
            QTest::mouseClick(reader, Qt::LeftButton);
            const QString shown = QString::fromStdU16String(balanceBox->Text());
            if (shown != AfterSwipe(round))
                QFAIL(qPrintable(QStringLiteral("swipe %1 showed \"%2\", expected \"%3\"")
                                     .arg(round)
                                     .arg(shown, AfterSwipe(round))));

            // Odd rounds pay the fare with "2", even ones delete it again.
            coinSlot->setFocus(Qt::TabFocusReason);
            const bool paying = round % 2 == 1;
            QTest::keyClick(window_->Window(), paying ? Qt::Key_2 : Qt::Key_Backspace);
            if (window_->Boxes().SeenTexts() != QStringList{paying ? kAccepted : kPayTwo})
                QFAIL(qPrintable(QStringLiteral("coin change %1 showed [%2], expected one box saying \"%3\"")
                                     .arg(round)
                                     .arg(window_->Boxes().SeenTexts().join(QStringLiteral(", ")), paying ? kAccepted : kPayTwo)));
            window_->Boxes().Forget();

            if (round == kWarmUpRounds) {
                widgetsAfterWarmUp = QApplication::allWidgets().size();
                objectsAfterWarmUp = window_->Form().findChildren<QObject*>().size();
                residentAfterWarmUp = ResidentKilobytes();
            }
        }

        QCOMPARE(QApplication::allWidgets().size(), widgetsAfterWarmUp);
        QCOMPARE(window_->Form().findChildren<QObject*>().size(), objectsAfterWarmUp);
        QCOMPARE(QApplication::topLevelWidgets().size(), 1);
        // The one thing a long day of edits could pile up on purpose.
        QVERIFY2(coinSlot->document()->availableUndoSteps() <= 100,
                 qPrintable(QStringLiteral("the coin slot keeps %1 undo steps")
                                .arg(coinSlot->document()->availableUndoSteps())));
        const qint64 resident = ResidentKilobytes();
        qInfo("resident memory after %d rounds: %lld kB; after %d: %lld kB (%+lld kB); coin slot undo steps kept: %d",
              kWarmUpRounds, residentAfterWarmUp, kRounds, resident, resident - residentAfterWarmUp,
              coinSlot->document()->availableUndoSteps());
        if (!kSanitized)
            QVERIFY2(resident - residentAfterWarmUp < kMostGrowthKilobytes,
                     qPrintable(QStringLiteral("resident memory grew by %1 kB over %2 rounds")
                                    .arg(resident - residentAfterWarmUp)
                                    .arg(kRounds - kWarmUpRounds)));
    }
};

QTEST_MAIN(SoakTest)
#include "tst_soak.moc"
