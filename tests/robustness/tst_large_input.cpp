// SPDX-License-Identifier: MIT
// Pastes into the coin slot of the real window through the X clipboard, which
// xclip owns and serves, as any program a passenger copies from would: up to
// 10 MB of short lines, of words and of Han characters. A paste brings in at
// most kMostPasted code units, cut where a character ends, and gives exactly
// one box with the message for what it brought; the reader answers the next
// swipe; the paste takes no more memory than a small multiple of its text;
// and a clipboard owner that never answers gives nothing, and no crash.
//
// Runs on an X server of its own (on_x_server.sh). Outside the sanitizer
// build, whose shadow memory needs terabytes of addresses, the process has
// 1 GiB of address space, as under `ulimit -v 1048576`.

#include "clipboard_owner.h"
#include "expected_texts.h"
#include "hosted_window.h"
#include "text_box.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <sys/resource.h>

using korvessa::kMostPasted;
using korvessa::TextBox;

namespace {

constexpr qsizetype kMegabyte = 1 << 20;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const QString kAccepted = QString::fromStdU16String(expected::kAccepted);
const QString kPayTwo = QString::fromStdU16String(expected::kPayTwo);
const QString kFirstSwipe = QString::fromStdU16String(expected::Balance(8));

// The pattern repeated to `bytes` bytes of UTF-8, in whole patterns.
QString Repeated(const QString& pattern, qsizetype bytes)
{
    return pattern.repeated(bytes / pattern.toUtf8().size());
}

// A field of /proc/self/status, such as VmHWM, in bytes.
qint64 StatusBytes(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

// Starts the peak resident memory afresh at what is resident now.
void ResetPeakMemory()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (!clearRefs.open(QIODevice::WriteOnly) || clearRefs.write("5") != 1)
        qFatal("cannot reset the peak of resident memory");
}

}  // namespace

class LargeInputTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HostedWindow> window_;

    TextBox* FocusedCoinSlot()
    {
        auto* coinSlot = window_->Find<TextBox>("Text2");
        coinSlot->setFocus(Qt::TabFocusReason);
        return coinSlot;
    }

    void Paste() { QTest::keyClick(window_->Window(), Qt::Key_V, Qt::ControlModifier); }

    // The reader button takes the next swipe as if nothing had happened.
    void SwipeAnswers()
    {
        QTest::mouseClick(window_->Find<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(QString::fromStdU16String(window_->Find<TextBox>("Text1")->Text()), kFirstSwipe);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(QApplication::platformName() == QLatin1String("xcb"), "runs on an X server, through its clipboard");
        if (!kSanitized) {
            const rlimit addressSpace{1 << 30, 1 << 30};
            QVERIFY(setrlimit(RLIMIT_AS, &addressSpace) == 0);
        }
        PrepareHostApplication();
    }

    void init()
    {
        window_ = ActiveHostedWindow();
        QVERIFY(window_ != nullptr);
    }

    void cleanup() { window_.reset(); }

    void pasteBringsAtMostTheLimit_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<qsizetype>("kept");  // code units at the start of it
        QTest::addColumn<QString>("message");
        const QString two = QStringLiteral("2");
        for (const int megabytes : {1, 10}) {
            const qsizetype bytes = megabytes * kMegabyte;
            QTest::addRow("%d MB of short lines", megabytes)
                << Repeated(QStringLiteral("1\n"), bytes) << kMostPasted << kPayTwo;
            QTest::addRow("%d MB of words", megabytes) << Repeated(QStringLiteral("12 "), bytes) << kMostPasted << kPayTwo;
            QTest::addRow("%d MB of Han characters", megabytes)
                << Repeated(QStringLiteral("\u6C49"), bytes) << kMostPasted << kPayTwo;
        }
        QTest::newRow("the fare, then a megabyte of letters") << two + Repeated(QStringLiteral("abc\u5143xyz"), kMegabyte)
                                                              << kMostPasted << kAccepted;
        QTest::newRow("the fare after a megabyte of blanks is left out")
            << QString(kMegabyte, u' ') + two << kMostPasted << kPayTwo;
        const QString blanksThenFare = Repeated(QStringLiteral("   \t \n"), 2 * kMostPasted).left(kMostPasted - 1) + two;
        QTest::newRow("blanks and line breaks, then the fare, up to the limit, come in whole")
            << blanksThenFare << blanksThenFare.size() << kAccepted;
        // U+20000 takes two code units; the limit is odd.
        QTest::newRow("a character is not split at the limit")
            << QStringLiteral("\U00020000").repeated(kMostPasted) << kMostPasted - 1 << kPayTwo;
    }

    void pasteBringsAtMostTheLimit()
    {
        QFETCH(QString, pasted);
        QFETCH(qsizetype, kept);
        QFETCH(QString, message);
        auto* coinSlot = FocusedCoinSlot();
        const ClipboardOwner owner(pasted);

        ResetPeakMemory();
        const qint64 before = StatusBytes("VmRSS");
        Paste();
        const qint64 taken = StatusBytes("VmHWM") - before;

        QCOMPARE(window_->Boxes().SeenTexts(), QStringList{message});
        const std::u16string inBox = coinSlot->Text();
        QVERIFY2(QStringView(inBox.data(), static_cast<qsizetype>(inBox.size())) == QStringView(pasted).first(kept),
                 qPrintable(QStringLiteral("the coin slot holds %1 code units, not the first %2 of the %3 pasted")
                                .arg(inBox.size())
                                .arg(kept)
                                .arg(pasted.size())));
        SwipeAnswers();
        QCOMPARE(window_->Boxes().Seen().size(), 1);

        // What Qt's clipboard holds of the text, in UTF-8 and in UTF-16, and
        // the box's own copies of at most the limit. Before the limit, a
        // megabyte of short lines took 350 MB.
        const qint64 bound = 4 * pasted.size() * 2 + 16 * kMegabyte;
        qInfo("the paste of %lld code units took %lld kB at its peak", static_cast<long long>(pasted.size()),
              taken / 1024);
        if (!kSanitized)
            QVERIFY2(taken <= bound, qPrintable(QStringLiteral("the paste took %1 kB at its peak, more than %2 kB")
                                                    .arg(taken / 1024)
                                                    .arg(bound / 1024)));
    }

    // Qt's clipboard waits 5 s for an answer, then hands the paste a source
    // with no formats at all, which Qt's own paste reads past the end of.
    void ownerThatNeverAnswersGivesNothing()
    {
        auto* coinSlot = FocusedCoinSlot();
        ClipboardOwner owner(QStringLiteral("2"));
        owner.Hang();

        QElapsedTimer clock;
        clock.start();
        Paste();
        qInfo("the paste gave up after %lld ms", static_cast<long long>(clock.elapsed()));

        QVERIFY(coinSlot->Text().empty());
        QCOMPARE(window_->Boxes().Seen().size(), 0);
        SwipeAnswers();
    }
};

QTEST_MAIN(LargeInputTest)
#include "tst_large_input.moc"
