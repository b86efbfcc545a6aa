// SPDX-License-Identifier: MIT
// A fixed caption is drawn in its face alone only where that face holds
// every one of its characters, and it looks the same either way.

#include "fixed_captions.h"

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRawFont>
#include <QTest>
#include <QWidget>

namespace {

// A face of this machine with Simplified Chinese, as the window's are.
QString ChineseFace()
{
    // The answer depends on the fonts installed, and is an empty string when none qualifies.
    const QStringList faces = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    return faces.isEmpty() ? QString() : faces.first();
}

// A character the face has no glyph for, looked up rather than assumed.
QString CharacterMissingFrom(const QString& face)
{
    // QRawFont stands for one physical font, so its answer leaves out glyphs Qt would borrow from
    // other fonts.
    const QRawFont raw = QRawFont::fromFont(QFont(face, 15), QFontDatabase::SimplifiedChinese);
    // A Thai, a Hebrew, a Georgian, a Tibetan and an Ethiopic letter, each a single UTF-16 unit,
    // so one QChar holds it.
    for (const char16_t candidate : {u'\u0E01', u'\u05D0', u'\u10D0', u'\u0F40', u'\u1200'})
        if (!raw.supportsCharacter(QChar(candidate)))
            return QString(QChar(candidate));
    // The face holds all five, and the caller then leaves out the row that needs a missing
    // character.
    return {};
}

enum class Control { Label, Button, TextBox };

}  // namespace

// Lets QTest carry a Control in a column. The macro specialises a Qt template, so it has to stand
// outside the unnamed namespace.
Q_DECLARE_METATYPE(Control)

class FixedCaptionsTest : public QObject {
    Q_OBJECT

private slots:
    void captionIsDrawnAloneOnlyWhereItsFaceHoldsIt_data()
    {
        const QString face = ChineseFace();
        // Skipping in the data slot skips the whole test.
        if (face.isEmpty())
            QSKIP("no face with Simplified Chinese on this machine");
        const QString missing = CharacterMissingFrom(face);
        QTest::addColumn<Control>("control");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("alone");
        QTest::newRow("label the face holds whole: alone")
            << Control::Label << face << QStringLiteral("欢迎乘坐216路公交车，上车请刷卡（每次乘车2元）") << true;
        QTest::newRow("button the face holds whole: alone") << Control::Button << face << QStringLiteral("刷卡感应区") << true;
        if (!missing.isEmpty())
            QTest::newRow("a character the face lacks: merged")
                << Control::Label << face << QStringLiteral("投币口") + missing << false;
        QTest::newRow("a face the machine does not list: merged")
            << Control::Label << QStringLiteral("No Such Face Anywhere") << QStringLiteral("投币口") << false;
        // The text can change after the check, so a box now holding just "2" must keep merging.
        QTest::newRow("a text box, whatever is typed: merged") << Control::TextBox << face << QStringLiteral("2") << false;
    }

    void captionIsDrawnAloneOnlyWhereItsFaceHoldsIt()
    {
        QFETCH(Control, control);
        QFETCH(QString, family);
        QFETCH(QString, caption);
        QFETCH(bool, alone);
        // Owns the control made below as its child and deletes it on return.
        QWidget form;
        form.resize(360, 80);
        QWidget* widget = nullptr;
        switch (control) {
        case Control::Label:
            widget = new QLabel(caption, &form);
            break;
        case Control::Button:
            widget = new QPushButton(caption, &form);
            break;
        case Control::TextBox:
            widget = new QPlainTextEdit(caption, &form);
            break;
        }
        widget->setGeometry(0, 0, 360, 80);
        widget->setFont(QFont(family, 15));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Taken before the call under test, as the picture to compare with afterwards.
        const QImage merged = widget->grab().toImage();

        korvessa::DrawFixedCaptionsInTheirFaceAlone(form);
        // The strategy is a set of flags, so the one bit is masked out and made a bool to match
        // the column's type.
        QCOMPARE(bool(widget->font().styleStrategy() & QFont::NoFontMerging), alone);
        // Family and size must survive the change of strategy, even for a face that does not
        // exist.
        QCOMPARE(widget->font().families().value(0), family);
        QCOMPARE(widget->font().pointSizeF(), 15.0);
        if (alone)
            QVERIFY2(widget->grab().toImage() == merged, "the caption drawn alone looks other than merged");
    }
};

// Widgets and the font database need the application object this macro creates.
QTEST_MAIN(FixedCaptionsTest)
#include "tst_fixed_captions.moc"
