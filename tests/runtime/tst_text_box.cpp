// The text box's Text passes UTF-16 in and out unchanged.

#include "spelled_text.h"
#include "text_box.h"

#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(std::u16string)

class TextBoxTest : public QObject {
    Q_OBJECT

private slots:
    void textRoundTripsUnchanged_data()
    {
        QTest::addColumn<std::u16string>("text");
        QTest::newRow("empty") << std::u16string();
        QTest::newRow("balance text") << std::u16string(u"\u5361\u4E2D\u8FD8\u4F59" u"8" u"\u5143");
        QTest::newRow("line feeds stay line feeds") << std::u16string(u"2\n\n3\n");
        QTest::newRow("no-break space is kept") << std::u16string(u"2\u00A0" u"5");
        QTest::newRow("tab is kept") << std::u16string(u"\t2");
        QTest::newRow("characters beyond the BMP") << std::u16string(u"\U0001F68C 216");
        QTest::newRow("fullwidth punctuation") << std::u16string(u"\uFF0C\uFF1B\uFF08\uFF09");
    }

    void textRoundTripsUnchanged()
    {
        QFETCH(std::u16string, text);
        korvessa::TextBox box;
        box.SetText(text);
        QCOMPARE(Spelled(box.Text()), Spelled(text));
    }

    void setTextReplacesEverything()
    {
        korvessa::TextBox box;
        box.SetText(u"first\nsecond");
        box.SetText(u"8");
        QCOMPARE(Spelled(box.Text()), Spelled(u"8"));
    }

    void changeFiresOncePerDifferentText()
    {
        korvessa::TextBox box;
        QSignalSpy changes(&box, &korvessa::TextBox::Change);
        box.SetText(u"2");
        box.SetText(u"2");
        box.SetText(u"");
        QCOMPARE(changes.count(), 2);
    }
};

QTEST_MAIN(TextBoxTest)
#include "tst_text_box.moc"
