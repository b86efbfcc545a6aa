// A megabyte pasted into the coin slot of the real window: one check, the
// right message, the whole text kept, and the reader still answers the next swipe.

#include "form.h"
#include "korvessa_project.h"
#include "message_box_closer.h"
#include "text_box.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>

#include <memory>

using korvessa::TextBox;

namespace {

constexpr qsizetype kMegabyte = 1 << 20;

const QString kAccepted = QString::fromUtf16(u"\u6295\u5E01\u6210\u529F" u"," u"\u6B22\u8FCE\u4E58\u5750" u"216"
                                             u"\u8DEF\u516C\u4EA4\u8F66");  // 投币成功,欢迎乘坐216路公交车
const QString kPayTwo = QString::fromUtf16(u"\u8BF7\u6295\u5165" u"2" u"\u5143");  // 请投入2元
const QString kFirstSwipe = QString::fromUtf16(u"\u5361\u4E2D\u8FD8\u4F59" u"8" u"\u5143");  // 卡中还余8元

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
    void initTestCase() { korvessa::PrepareApplication(korvessa::KorvessaProject()); }

    void init()
    {
        closer_ = std::make_unique<MessageBoxCloser>();
        form_ = korvessa::OpenStartUpForm(korvessa::KorvessaProject());
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        form_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    void cleanup()
    {
        form_.reset();
        closer_.reset();
    }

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
        auto* coinSlot = Find<TextBox>("Text2");
        coinSlot->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), coinSlot);

        QApplication::clipboard()->setText(pasted);
        QTest::keyClick(form_->windowHandle(), Qt::Key_V, Qt::ControlModifier);

        QCOMPARE(closer_->SeenTexts(), QStringList{message});
        const std::u16string kept = coinSlot->Text();
        QVERIFY2(QStringView(kept.data(), static_cast<qsizetype>(kept.size())) == pasted,
                 qPrintable(QStringLiteral("the coin slot holds %1 characters of the %2 pasted")
                                .arg(kept.size())
                                .arg(pasted.size())));

        // The reader button takes the next swipe as if nothing had happened.
        QTest::mouseClick(Find<QPushButton>("Command1"), Qt::LeftButton);
        QCOMPARE(QString::fromStdU16String(Find<TextBox>("Text1")->Text()), kFirstSwipe);
        QCOMPARE(closer_->Seen().size(), 1);
    }
};

QTEST_MAIN(LargeInputTest)
#include "tst_large_input.moc"
