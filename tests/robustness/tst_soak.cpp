// A long day at the fare box in one process: 10,000 swipes and 10,000 changes
// of the coin slot through the real window, every message box answered. The
// texts must stay exact and nothing may pile up: no widget, no object, and
// (under the sanitizer build) no leak, and the coin slot's undo history stays
// bounded. The resident memory is printed, not judged.

#include "form.h"
#include "korvessa_project.h"
#include "message_box_closer.h"
#include "text_box.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <memory>
#include <unistd.h>

using korvessa::TextBox;

namespace {

constexpr int kRounds = 10'000;
constexpr int kWarmUpRounds = 100;

const QString kAccepted = QString::fromUtf16(u"\u6295\u5E01\u6210\u529F" u"," u"\u6B22\u8FCE\u4E58\u5750" u"216"
                                             u"\u8DEF\u516C\u4EA4\u8F66");  // 投币成功,欢迎乘坐216路公交车
const QString kPayTwo = QString::fromUtf16(u"\u8BF7\u6295\u5165" u"2" u"\u5143");  // 请投入2元
const QString kRefusal = QString::fromUtf16(u"\u4F59\u989D\u4E0D\u8DB3\uFF0C\u5361\u4E2D\u8FD8\u5269" u"0"
                                            u"\u5143\uFF1B\u8BF7\u4ECE\u6295\u5E01\u53E3\u6295\u5165" u"2"
                                            u"\u5143");  // 余额不足，卡中还剩0元；请从投币口投入2元

// What the balance box shows after a swipe: 8, 6, 4, 2 and 0 left, then the
// refusal for ever; a balance below 0 would show up here as a wrong text.
QString AfterSwipe(int swipe)
{
    if (swipe <= 5)
        return QString::fromUtf16(u"\u5361\u4E2D\u8FD8\u4F59") + QString::number(10 - 2 * swipe) +
               QString::fromUtf16(u"\u5143");
    return kRefusal;
}

// The offscreen platform warns about every message box it shows; ten thousand
// of those would hide every other message of the run.
QtMessageHandler gTestLogger = nullptr;
void DropSizeHintWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (message.contains(QLatin1String("does not support propagateSizeHints")))
        return;
    gTestLogger(type, context, message);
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

class SoakTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<korvessa::Form> form_;
    std::unique_ptr<MessageBoxCloser> closer_;

    template <class Control>
    Control* Find(const char* name) const
    {
        auto* control = form_->findChild<Control*>(QString::fromLatin1(name));
        if (control == nullptr)
            qFatal("no control named %s", name);
        return control;
    }

private slots:
    void initTestCase()
    {
        gTestLogger = qInstallMessageHandler(DropSizeHintWarnings);
        korvessa::PrepareApplication(korvessa::KorvessaProject());
        closer_ = std::make_unique<MessageBoxCloser>();
        form_ = korvessa::OpenStartUpForm(korvessa::KorvessaProject());
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    void cleanupTestCase()
    {
        form_.reset();
        closer_.reset();
        qInstallMessageHandler(gTestLogger);
    }

    void tenThousandSwipesAndCoinChanges()
    {
        auto* reader = Find<QPushButton>("Command1");
        auto* balanceBox = Find<TextBox>("Text1");
        auto* coinSlot = Find<TextBox>("Text2");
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
            QTest::keyClick(form_->windowHandle(), paying ? Qt::Key_2 : Qt::Key_Backspace);
            if (closer_->SeenTexts() != QStringList{paying ? kAccepted : kPayTwo})
                QFAIL(qPrintable(QStringLiteral("coin change %1 showed [%2], expected one box saying \"%3\"")
                                     .arg(round)
                                     .arg(closer_->SeenTexts().join(QStringLiteral(", ")), paying ? kAccepted : kPayTwo)));
            closer_->Forget();

            if (round == kWarmUpRounds) {
                widgetsAfterWarmUp = QApplication::allWidgets().size();
                objectsAfterWarmUp = form_->findChildren<QObject*>().size();
                residentAfterWarmUp = ResidentKilobytes();
            }
        }

        QCOMPARE(QApplication::allWidgets().size(), widgetsAfterWarmUp);
        QCOMPARE(form_->findChildren<QObject*>().size(), objectsAfterWarmUp);
        QCOMPARE(QApplication::topLevelWidgets().size(), 1);
        // The one thing a long day of edits could pile up on purpose.
        QVERIFY2(coinSlot->document()->availableUndoSteps() <= 100,
                 qPrintable(QStringLiteral("the coin slot keeps %1 undo steps")
                                .arg(coinSlot->document()->availableUndoSteps())));
        const qint64 resident = ResidentKilobytes();
        qInfo("resident memory after %d rounds: %lld kB; after %d: %lld kB (%+lld kB); coin slot undo steps kept: %d",
              kWarmUpRounds, residentAfterWarmUp, kRounds, resident, resident - residentAfterWarmUp,
              coinSlot->document()->availableUndoSteps());
    }
};

QTEST_MAIN(SoakTest)
#include "tst_soak.moc"
