// SPDX-License-Identifier: MIT
// What assistive technology is told of the runtime's controls, asked in
// process through Qt's accessibility interfaces (the desktop tests ask over
// AT-SPI, and Orca says it).

#include "accessible_message_box.h"
#include "accessible_text_box.h"
#include "announcement.h"
#include "text_box.h"

#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleInterface>
#include <QAccessibleTextInterface>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// All 21 characters are single UTF-16 code units, so offset 18 in the rows below falls inside the
// text, three characters before its end.
const QString kRefusal = QStringLiteral("余额不足，卡中还剩0元；请从投币口投入2元");

// Adds up the rows of each block as wrapped at the box's present width, so a text without a line
// break still counts more than 1 once it wraps.
int LaidOutRows(const QPlainTextEdit& box)
{
    int rows = 0;
    for (QTextBlock block = box.document()->firstBlock(); block.isValid(); block = block.next()) {
        // Asked for its side effect: a plain text edit's layout lays a block out only when its
        // rectangle is wanted, and until then lineCount() may be 0.
        box.document()->documentLayout()->blockBoundingRect(block);
        rows += block.layout()->lineCount();
    }
    return rows;
}

// A window with a button and a text box, shown and active, as on a desktop.
struct BoxBesideButton {
    // Declared first, because the button and the box take its address as their parent. The window
    // then deletes both, so the two pointers are good only as long as this struct lives.
    QWidget window;
    QPushButton* button = new QPushButton(QStringLiteral("刷卡感应区"), &window);
    korvessa::TextBox* box = new korvessa::TextBox(&window);

    BoxBesideButton()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(button);
        layout->addWidget(box);
        box->setFixedWidth(120);  // narrow enough for the refusal to wrap
    }

    // False when the window does not become active within QTest's time limit. Callers must check
    // it, since no widget has the focus in a window that is not active.
    [[nodiscard]] bool Show()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

}  // namespace

class AccessibleControlsTest : public QObject {
    Q_OBJECT

private slots:
    // Runs once, before any test asks for an interface. Qt keeps the interface it first makes for
    // a widget, so a later installation would not change what that widget already answers with.
    void initTestCase()
    {
        korvessa::InstallAccessibleTextBox();
        korvessa::InstallAccessibleMessageBox();
    }

    void textBoxLineIsTheTextBetweenLineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("line");
        QTest::newRow("a wrapped text is one line, from its start") << kRefusal << 0 << kRefusal;
        QTest::newRow("a wrapped text is one line, from its second row") << kRefusal << 18 << kRefusal;
        // In "2\n20" the break is at offset 1 and belongs to the first line, so the lines run from
        // 0 to 2 and from 2 to 4.
        QTest::newRow("a line break ends a line, which keeps it") << QStringLiteral("2\n20") << 0 << QStringLiteral("2\n");
        QTest::newRow("the line after a line break") << QStringLiteral("2\n20") << 3 << QStringLiteral("20");
        // Offset 4 equals the character count: no character stands there, but a caret can, and it
        // must still get a line.
        QTest::newRow("the caret at the end is on the last line") << QStringLiteral("2\n20") << 4 << QStringLiteral("20");
    }

    void textBoxLineIsTheTextBetweenLineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(QString, line);
        BoxBesideButton form;
        QVERIFY(form.Show());
        form.box->SetText(text.toStdU16String());
        if (text == kRefusal)
            QVERIFY2(LaidOutRows(*form.box) > 1, "the refusal should wrap in the box for this row to mean anything");

        QAccessibleTextInterface* accessible = QAccessible::queryAccessibleInterface(form.box)->textInterface();
        QVERIFY(accessible != nullptr);
        // The document stores a line break as the end of a block, yet here it must count as one
        // character and come back as \n, so that offsets match those in the string: "2\n20" counts
        // 4.
        QCOMPARE(accessible->characterCount(), text.size());
        QCOMPARE(accessible->text(0, accessible->characterCount()), text);
        // Begins at -1, which is no offset in the text, so that values left unset do not pass for
        // a line's bounds.
        int start = -1;
        int end = -1;
        QCOMPARE(accessible->textAtOffset(offset, QAccessible::LineBoundary, &start, &end), line);
        // The bounds must cut out the same line as the returned string: offset 3 in "2\n20" should
        // give 2 and 4, and text(2, 4) is "20".
        QCOMPARE(accessible->text(start, end), line);
    }

    // Only the runtime's own box reads its lines so: any other plain text
    // edit in the program keeps Qt's interface, whose line is a row.
    void plainTextEditIsLeftToQt()
    {
        QWidget window;
        auto* edit = new QPlainTextEdit(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(edit);
        edit->setFixedWidth(120);
        edit->setPlainText(kRefusal);
        window.show();
        // Exposed is enough here, as nothing depends on the focus; the edit only needs its real
        // width before its rows are counted.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(LaidOutRows(*edit) > 1, "the refusal should wrap in the edit for this test to mean anything");

        QAccessibleTextInterface* accessible = QAccessible::queryAccessibleInterface(edit)->textInterface();
        QVERIFY(accessible != nullptr);
        int start = -1;
        int end = -1;
        const QString line = accessible->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
        // Where the first row ends depends on the font, so the check asks only for some text that
        // is shorter than the whole 21 characters.
        QVERIFY2(!line.isEmpty() && line.size() < kRefusal.size(),
                 qPrintable(QStringLiteral("a plain text edit's first line reads \"%1\", not its first row").arg(line)));
    }

    // As typing does: the coin slot checks every change, however it is made.
    void editsThroughAssistiveTechnologyRaiseChange()
    {
        // Never shown and without a window: edits made through the interface need neither the
        // focus nor a key event.
        korvessa::TextBox box;
        QSignalSpy changes(&box, &korvessa::TextBox::Change);
        QAccessibleEditableTextInterface* editable = QAccessible::queryAccessibleInterface(&box)->editableTextInterface();
        QVERIFY(editable != nullptr);

        editable->insertText(0, QStringLiteral("20"));
        QCOMPARE(box.Text(), std::u16string(u"20"));
        // The end offset is exclusive, so 1 to 2 removes just the "0" of "20".
        editable->deleteText(1, 2);
        QCOMPARE(box.Text(), std::u16string(u"2"));
        editable->replaceText(0, 1, QStringLiteral("2.0"));
        QCOMPARE(box.Text(), std::u16string(u"2.0"));
        // One signal for each of the three edits. A replacement that reported its deletion and its
        // insertion separately would bring the count to 4.
        QCOMPARE(changes.count(), 3);
    }

    void announcesTextThatArrivesWhileTheFocusIsElsewhere_data()
    {
        QTest::addColumn<bool>("focusInTheBox");
        QTest::addColumn<bool>("announced");
        QTest::newRow("focus on the button that set it: announced") << false << true;
        QTest::newRow("focus in the box: the screen reader reads it there") << true << false;
    }

    void announcesTextThatArrivesWhileTheFocusIsElsewhere()
    {
        QFETCH(bool, focusInTheBox);
        QFETCH(bool, announced);
        BoxBesideButton form;
        // Switched on before the text is set; boxWithoutAnnouncementsHasNone leaves this out and
        // expects no announcement object at all.
        form.box->SetAnnouncesText(true);
        QVERIFY(form.Show());
        QWidget* focus = focusInTheBox ? static_cast<QWidget*>(form.box) : form.button;
        focus->setFocus();
        // The focus may arrive only after events are processed, and setting the text before that
        // would test the wrong row.
        QTRY_VERIFY(focus->hasFocus());

        form.box->SetText(kRefusal.toStdU16String());
        auto* announcement = form.box->findChild<korvessa::Announcement*>();
        // The object must exist in both rows. With the focus in the box it stays hidden and empty,
        // rather than being absent.
        QVERIFY(announcement != nullptr);
        QCOMPARE(announcement->isVisible(), announced);
        QCOMPARE(announcement->Text(), announced ? kRefusal : QString());
        // Showing the announcement must not move the focus: the button keeps it in the first row
        // and never had it in the second.
        QCOMPARE(form.button->hasFocus(), !focusInTheBox);

        // Asked in both rows, so a hidden announcement must also have the notification role, with
        // an empty name.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(announcement);
        QCOMPARE(accessible->role(), QAccessible::Notification);
        QCOMPARE(accessible->text(QAccessible::Name), announcement->Text());
    }

    void boxWithoutAnnouncementsHasNone()
    {
        BoxBesideButton form;
        QVERIFY(form.Show());
        form.box->SetText(kRefusal.toStdU16String());
        QVERIFY(form.box->findChild<korvessa::Announcement*>() == nullptr);
    }

    void messageBoxIsAnAlertOnlyWhenItWarns_data()
    {
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::addColumn<QAccessible::Role>("role");
        QTest::newRow("no icon: dialog") << QMessageBox::NoIcon << QAccessible::Dialog;
        QTest::newRow("information: dialog") << QMessageBox::Information << QAccessible::Dialog;
        QTest::newRow("question: dialog") << QMessageBox::Question << QAccessible::Dialog;
        QTest::newRow("warning: alert") << QMessageBox::Warning << QAccessible::AlertMessage;
        QTest::newRow("critical: alert") << QMessageBox::Critical << QAccessible::AlertMessage;
    }

    void messageBoxIsAnAlertOnlyWhenItWarns()
    {
        QFETCH(QMessageBox::Icon, icon);
        QFETCH(QAccessible::Role, role);
        QMessageBox box;
        // Asked before the box has its icon and text, as a screen reader may.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&box);
        box.setWindowTitle(QStringLiteral("Korvessa"));
        box.setIcon(icon);
        box.setText(QStringLiteral("请投入2元"));

        // The interface was made while the box still had no icon, so the role has to be worked out
        // at each question. One fixed at creation would still be that of a box without an icon,
        // and the warning and critical rows would fail.
        QCOMPARE(accessible->role(), role);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Korvessa"));
        QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("请投入2元"));
    }
};

// Widgets need an application object, which this macro creates before the tests run.
QTEST_MAIN(AccessibleControlsTest)
#include "tst_accessible_controls.moc"
