// SPDX-License-Identifier: MIT
// A megabyte pasted into the coin slot of the real window: one check, the
// right message, the whole text kept, and the reader still answers the next swipe.

#include "expected_texts.h"
#include "hosted_window.h"
#include "text_box.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>

#include <memory>

using korvessa::TextBox;

namespace {

constexpr qsizetype kMegabyte = 1 << 20;

const QString kAccepted = QString::fromStdU16String(expected::kAccepted);
const QString kPayTwo = QString::fromStdU16String(expected::kPayTwo);
const QString kFirstSwipe = QString::fromStdU16String(expected::Balance(8));

QString Cycled(const QString& pattern, qsizetype length)
{
    QString text;
    text.reserve(length);
    while (text.size() < length)
        text += pattern;
    text.truncate(length);
    return text;
}

}  // namespace

class LargeInputTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<HostedWindow> window_;

private slots:
    void initTestCase() { PrepareHostApplication(); }

    void init()
    {
        window_ = ActiveHostedWindow();
        QVERIFY(window_ != nullptr);
    }

    void cleanup() { window_.reset(); }

    void pastedMegabyteIsCheckedOnce_data()
    {
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("message");
        const QString two = QStringLiteral("2");
        QTest::newRow("a million zeros after the 2 make one huge amount")
            << two + QString(kMegabyte, u'0') << kPayTwo;
        QTest::newRow("a megabyte of letters after the fare is ignored")
            << two + Cycled(QStringLiteral("abc\u5143xyz"), kMegabyte) << kAccepted;
        QTest::newRow("a megabyte of blanks and line breaks before the fare is skipped")
            << Cycled(QStringLiteral("   \t \n"), kMegabyte) + two << kAccepted;
        QTest::newRow("a million-digit number that is the fare")
            << QStringLiteral("2.") + QString(kMegabyte, u'0') << kAccepted;
        QTest::newRow("a million nines are far beyond any double") << QString(kMegabyte, u'9') << kPayTwo;
        QTest::newRow("digits, letters and blanks mixed, starting with a letter")
            << Cycled(QStringLiteral("x2 0\n9.e+&H7 "), kMegabyte) << kPayTwo;
        QTest::newRow("digits, letters and blanks mixed, starting with the fare")
            << Cycled(QStringLiteral("2 x0\n9.e+&H7 "), kMegabyte) << kAccepted;
    }

    void pastedMegabyteIsCheckedOnce()
    {
        QFETCH(QString, pasted);
        QFETCH(QString, message);
        auto* coinSlot = window_->Find<TextBox>("Text2");
        coinSlot->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), coinSlot);

        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(window_->Window(), Qt::Key_V, Qt::ControlModifier);

        QCOMPARE(window_->Boxes().SeenTexts(), QStringList{message});
        const std::u16string kept = coinSlot->Text();
        QVERIFY2(QStringView(kept.data(), static_cast<qsizetype>(kept.size())) == pasted,
                 qPrintable(QStringLiteral("the coin slot holds %1 characters of the %2 pasted")
                                .arg(kept.size())
                                .arg(pasted.size())));

        // The reader button takes the next swipe as if nothing had happened.
        QTest::mouseClick(window_->Find<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(QString::fromStdU16String(window_->Find<TextBox>("Text1")->Text()), kFirstSwipe);
        QCOMPARE(window_->Boxes().Seen().size(), 1);
    }
};

QTEST_MAIN(LargeInputTest)
#include "tst_large_input.moc"
