// SPDX-License-Identifier: MIT
// The text box's Text passes UTF-16 in and out unchanged; it wraps where Qt's
// word wrap does; its undo history is bounded, and its context menu offers
// undo and redo only when there is an edit to take back or put back; a paste
// brings in no more than the limit, cut where a character ends. Change comes
// once for each change the user can see, through an input method too, and
// its handlers never nest.

#include "context_menu.h"
#include "spelled_text.h"
#include "text_box.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QList>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <functional>
#include <memory>

Q_DECLARE_METATYPE(std::u16string)

using Edits = std::function<void(korvessa::TextBox&)>;
Q_DECLARE_METATYPE(Edits)

namespace {

// Keys go straight to the box, as they do while it holds the focus; between
// two keys the event loop runs, as it does between a passenger's keystrokes.
void Press(korvessa::TextBox& box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(&box, key, modifiers);
    QCoreApplication::processEvents();
}

void Type(korvessa::TextBox& box, const QString& keys)
{
    for (const QChar c : keys) {
        QTest::keyClick(&box, c.toLatin1());
        QCoreApplication::processEvents();
    }
}

// What an input method sends as the passenger composes, as fcitx5's Qt
// frontend does: the text being composed, shown in place but not yet in the
// text, with the cursor after it; then the text it commits, preedit gone.
// The event loop runs after each, as it does between two of the input
// method's messages.
void Compose(korvessa::TextBox& box, const QString& preedit)
{
    QInputMethodEvent event(preedit, {{QInputMethodEvent::Cursor, static_cast<int>(preedit.size()), 1}});
    QCoreApplication::sendEvent(&box, &event);
    QCoreApplication::processEvents();
}

void Commit(korvessa::TextBox& box, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QCoreApplication::sendEvent(&box, &event);
    QCoreApplication::processEvents();
}

// Qt's own ibus frontend, as far as it matters here: it forgets the preedit
// it shows only once the commit event has returned, and commits whatever it
// still holds when the focus moves, as it does when a message box opens.
class IbusLikeFrontend {
public:
    explicit IbusLikeFrontend(korvessa::TextBox& box) : box_(box) {}

    void Show(const QString& preedit)
    {
        preedit_ = preedit;
        QInputMethodEvent event(preedit, {{QInputMethodEvent::Cursor, static_cast<int>(preedit.size()), 1}});
        QCoreApplication::sendEvent(&box_, &event);
    }

    void CommitShown()
    {
        SendCommit(preedit_);
        preedit_.clear();
        QCoreApplication::processEvents();
    }

    void FocusMoves()
    {
        if (!preedit_.isEmpty())
            SendCommit(preedit_);
        preedit_.clear();
    }

private:
    void SendCommit(const QString& text)
    {
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(&box_, &event);
    }

    korvessa::TextBox& box_;
    QString preedit_;
};

void SelectAll(korvessa::TextBox& box)
{
    QTextCursor cursor = box.textCursor();
    cursor.select(QTextCursor::Document);
    box.setTextCursor(cursor);
}

void Undo(korvessa::TextBox& box)
{
    Press(box, Qt::Key_Z, Qt::ControlModifier);
}

void Redo(korvessa::TextBox& box)
{
    Press(box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
}

// Each digit typed at the start of the text, so that no two merge into one
// step of the history.
void SeparateEdits(korvessa::TextBox& box, int count)
{
    for (int edit = 0; edit < count; ++edit) {
        Press(box, Qt::Key_Home);
        Type(box, QStringLiteral("2"));
    }
}

std::unique_ptr<korvessa::TextBox> ShownBox()
{
    auto box = std::make_unique<korvessa::TextBox>();
    box->resize(177, 60);
    box->show();
    if (!QTest::qWaitForWindowExposed(box.get()))
        qFatal("the text box was never shown");
    return box;
}

// Where each line of the box's text starts, once laid out at the box's width.
QList<int> LineStarts(const QPlainTextEdit& box)
{
    QList<int> starts;
    for (QTextBlock block = box.document()->firstBlock(); block.isValid(); block = block.next()) {
        box.document()->documentLayout()->blockBoundingRect(block);  // lays the block out
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            starts << block.position() + block.layout()->lineAt(i).textStart();
    }
    return starts;
}

QString Digits(qsizetype length)
{
    QString digits;
    for (qsizetype i = 0; i < length; ++i)
        digits += QChar(u'0' + static_cast<char16_t>(i % 10));
    return digits;
}

}  // namespace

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

    // Wrapping is Qt's word wrap that breaks a word wider than a line anywhere;
    // the box only chooses how Qt gets there, so a plain Qt box with the same
    // settings must break every line at the same place.
    void wrapsWhereQtWordWrapWraps_data()
    {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QString>("text");
        QTest::newRow("words break at blanks")
            << QString() << QStringLiteral("the fare box of the route 216 city bus takes two yuan for every ride");
        QTest::newRow("Chinese breaks between characters")
            << QString() << QString::fromUtf16(u"\u4F59\u989D\u4E0D\u8DB3\uFF0C\u5361\u4E2D\u8FD8\u5269" u"0"
                                               u"\u5143\uFF1B\u8BF7\u4ECE\u6295\u5E01\u53E3\u6295\u5165" u"2"
                                               u"\u5143");
        QTest::newRow("a word a few lines long breaks inside") << QString() << Digits(90);
        QTest::newRow("a word thousands of characters long breaks inside") << QString() << Digits(5000);
        QTest::newRow("a word thousands of characters long, then a blank and more")
            << QString() << Digits(5000) + QStringLiteral(" 2 yuan");
        QTest::newRow("thousands of blanks before the amount") << QString() << QString(5000, u' ') + u'2';
        QTest::newRow("words wrap at blanks again once a huge word is gone")
            << Digits(5000) << QStringLiteral("the fare box of the route 216 city bus takes two yuan for every ride");
    }

    void wrapsWhereQtWordWrapWraps()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, text);
        korvessa::TextBox box;
        QPlainTextEdit qtBox;
        qtBox.setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        qtBox.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        qtBox.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        qtBox.document()->setDocumentMargin(box.document()->documentMargin());
        for (QPlainTextEdit* edit : {static_cast<QPlainTextEdit*>(&box), &qtBox}) {
            edit->setGeometry(0, 0, 177, 60);
            edit->show();
            QVERIFY(QTest::qWaitForWindowExposed(edit));
        }

        box.SetText(earlier.toStdU16String());
        box.SetText(text.toStdU16String());
        qtBox.setPlainText(text);
        const QList<int> expected = LineStarts(qtBox);
        QVERIFY2(expected.size() > 1, "the text should take more than one line to show anything");
        QCOMPARE(LineStarts(box), expected);
    }

    void undoHistoryStaysBounded()
    {
        korvessa::TextBox box;
        for (int edit = 0; edit < 250; ++edit) {
            QTextCursor start(box.document());
            start.insertText(QStringLiteral("2"));  // at the start, so no two edits merge into one step
            QCoreApplication::processEvents();
            QVERIFY2(box.document()->availableUndoSteps() <= 100,
                     qPrintable(QStringLiteral("%1 undo steps after %2 edits")
                                    .arg(box.document()->availableUndoSteps())
                                    .arg(edit + 1)));
        }
        // The latest edits can still be undone.
        QVERIFY(box.document()->availableUndoSteps() > 0);
        box.undo();
        QCOMPARE(box.Text().size(), std::size_t{249});
    }

    void undoAndRedoOfferedOnlyWithAnEditToTakeBack_data()
    {
        QTest::addColumn<Edits>("edits");
        QTest::addColumn<bool>("undo");
        QTest::addColumn<bool>("redo");
        QTest::newRow("fresh box") << Edits([](korvessa::TextBox&) {}) << false << false;
        QTest::newRow("Ctrl+Z on a fresh box") << Edits(Undo) << false << false;
        QTest::newRow("typed") << Edits([](korvessa::TextBox& box) { Type(box, QStringLiteral("25")); }) << true << false;
        QTest::newRow("typed, then undone") << Edits([](korvessa::TextBox& box) {
            Type(box, QStringLiteral("2"));
            Undo(box);
        }) << false << true;
        QTest::newRow("typed, undone, redone") << Edits([](korvessa::TextBox& box) {
            Type(box, QStringLiteral("2"));
            Undo(box);
            Redo(box);
        }) << true << false;
        QTest::newRow("a new edit after an undo leaves nothing to redo") << Edits([](korvessa::TextBox& box) {
            SeparateEdits(box, 2);
            Undo(box);
            Type(box, QStringLiteral("5"));
        }) << true << false;
        QTest::newRow("SetText") << Edits([](korvessa::TextBox& box) { box.SetText(u"8"); }) << false << false;
        QTest::newRow("SetText over typed text") << Edits([](korvessa::TextBox& box) {
            Type(box, QStringLiteral("2"));
            box.SetText(u"8");
        }) << false << false;
        QTest::newRow("typed after SetText") << Edits([](korvessa::TextBox& box) {
            box.SetText(u"8");
            Press(box, Qt::Key_End);
            Type(box, QStringLiteral("2"));
        }) << true << false;
        QTest::newRow("100 edits are all kept") << Edits([](korvessa::TextBox& box) { SeparateEdits(box, 100); })
                                                << true << false;
        QTest::newRow("the 101st edit starts the history afresh")
            << Edits([](korvessa::TextBox& box) { SeparateEdits(box, 101); }) << false << false;
        QTest::newRow("an edit after the history starts afresh")
            << Edits([](korvessa::TextBox& box) { SeparateEdits(box, 102); }) << true << false;
        QTest::newRow("undone after the history starts afresh") << Edits([](korvessa::TextBox& box) {
            SeparateEdits(box, 102);
            Undo(box);
        }) << false << true;
    }

    void undoAndRedoOfferedOnlyWithAnEditToTakeBack()
    {
        QFETCH(Edits, edits);
        QFETCH(bool, undo);
        QFETCH(bool, redo);

        const std::unique_ptr<korvessa::TextBox> box = ShownBox();
        edits(*box);
        const QMap<QString, bool> menu = RightClickMenu(*box);
        QVERIFY2(menu.contains(QStringLiteral("edit-undo")) && menu.contains(QStringLiteral("edit-redo")),
                 "a right-click should open the box's menu with its undo and redo entries");
        QCOMPARE(menu.value(QStringLiteral("edit-undo")), undo);
        QCOMPARE(menu.value(QStringLiteral("edit-redo")), redo);

        // What the menu offers is what the box does: undo, and on a second box
        // with the same edits redo, change the text exactly when offered.
        const std::u16string before = box->Text();
        box->undo();
        QCOMPARE(box->Text() != before, undo);
        const std::unique_ptr<korvessa::TextBox> again = ShownBox();
        edits(*again);
        const std::u16string beforeRedo = again->Text();
        again->redo();
        QCOMPARE(again->Text() != beforeRedo, redo);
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

    // The box holds "2", selected or with the cursor after it, when the
    // passenger starts typing.
    void changeComesWithWhatAnInputMethodCommits_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<Edits>("typing");
        QTest::addColumn<QStringList>("changes");  // the text at each Change
        QTest::newRow("without an input method, a letter over a selection is one change")
            << true << Edits([](korvessa::TextBox& box) { Type(box, QStringLiteral("e")); }) << QStringList{QStringLiteral("e")};
        QTest::newRow("pinyin over a selection is one change, when the Chinese replaces it")
            << true << Edits([](korvessa::TextBox& box) {
                   Compose(box, QStringLiteral("e"));
                   Commit(box, QStringLiteral("\u800C"));
               }) << QStringList{QStringLiteral("\u800C")};
        QTest::newRow("a composition over a selection given up is one change, as it ends")
            << true << Edits([](korvessa::TextBox& box) {
                   Compose(box, QStringLiteral("e"));
                   Compose(box, QString());
               }) << QStringList{QString()};
        QTest::newRow("a composition in progress is no change") << false << Edits([](korvessa::TextBox& box) {
            Compose(box, QStringLiteral("y"));
            Compose(box, QStringLiteral("yu"));
            Compose(box, QStringLiteral("yuan"));
        }) << QStringList{};
        QTest::newRow("each commit is a change") << false << Edits([](korvessa::TextBox& box) {
            Compose(box, QStringLiteral("yuan"));
            Commit(box, QStringLiteral("\u5143"));
            Compose(box, QStringLiteral("e"));
            Commit(box, QStringLiteral("\u800C"));
        }) << QStringList{QStringLiteral("2\u5143"), QStringLiteral("2\u5143\u800C")};
        QTest::newRow("a commit with no composition, such as a full-width space, is a change")
            << false << Edits([](korvessa::TextBox& box) { Commit(box, QStringLiteral("\u3000")); })
            << QStringList{QStringLiteral("2\u3000")};
    }

    void changeComesWithWhatAnInputMethodCommits()
    {
        QFETCH(bool, selected);
        QFETCH(Edits, typing);
        QFETCH(QStringList, changes);
        const std::unique_ptr<korvessa::TextBox> box = ShownBox();
        box->SetText(u"2");
        if (selected)
            SelectAll(*box);
        else
            box->moveCursor(QTextCursor::End);
        QStringList seen;
        connect(box.get(), &korvessa::TextBox::Change, box.get(),
                [&] { seen << QString::fromStdU16String(box->Text()); });
        typing(*box);
        QCOMPARE(seen, changes);
    }

    void aCommitIsNotCommittedAgainAsTheBoxOpens()
    {
        const std::unique_ptr<korvessa::TextBox> box = ShownBox();
        IbusLikeFrontend frontend(*box);
        QStringList seen;
        connect(box.get(), &korvessa::TextBox::Change, box.get(), [&] {
            seen << QString::fromStdU16String(box->Text());
            frontend.FocusMoves();  // the handler's message box takes the focus
        });
        frontend.Show(QStringLiteral("\u4FC4"));
        frontend.CommitShown();
        QCOMPARE(seen, QStringList{QStringLiteral("\u4FC4")});
        QCOMPARE(QString::fromStdU16String(box->Text()), QStringLiteral("\u4FC4"));
    }

    // As fcitx5's Qt frontend does when a message box takes the focus from a
    // composition: it commits into the box while the Change handler that
    // opened the message box still runs.
    void changeHandlersNeverNest()
    {
        const std::unique_ptr<korvessa::TextBox> box = ShownBox();
        box->SetText(u"2");
        SelectAll(*box);
        QStringList seen;
        int running = 0;
        int mostRunning = 0;
        connect(box.get(), &korvessa::TextBox::Change, box.get(), [&] {
            mostRunning = std::max(mostRunning, ++running);
            seen << QString::fromStdU16String(box->Text());
            if (seen.size() == 1)
                Commit(*box, QStringLiteral("e"));
            --running;
        });
        Type(*box, QStringLiteral("3"));
        QCOMPARE(seen, (QStringList{QStringLiteral("3"), QStringLiteral("3e")}));
        QCOMPARE(mostRunning, 1);
    }

    // What a paste brings into a box that already holds `before`, its cursor
    // at the end or, where `selected`, with all of it selected.
    void pasteStopsAtTheLimit_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        const qsizetype most = korvessa::kMostPasted;
        const QString full(most, u'1');
        QTest::newRow("within the limit, whole") << QString() << false << full << full;
        QTest::newRow("past the limit, up to it") << QString() << false << full + u'2' << full;
        QTest::newRow("after what the box holds, the rest of the room")
            << QStringLiteral("2") << false << full << u'2' + full.first(most - 1);
        QTest::newRow("over a selection, the room it frees") << full << true << full + u'2' << full;
        QTest::newRow("a box already full takes nothing") << full << false << QStringLiteral("2") << full;
        // U+0301 is an accent on the letter before it; CR LF is one break.
        QTest::newRow("a letter keeps its accent")
            << QString() << false << QString(most - 1, u'1') + QStringLiteral("e\u0301") << QString(most - 1, u'1');
        QTest::newRow("a carriage return keeps its line feed")
            << QString() << false << QString(most - 1, u'1') + QStringLiteral("\r\n2") << QString(most - 1, u'1');
    }

    void pasteStopsAtTheLimit()
    {
        QFETCH(QString, before);
        QFETCH(bool, selected);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        const std::unique_ptr<korvessa::TextBox> box = ShownBox();
        box->SetText(before.toStdU16String());
        QTextCursor cursor = box->textCursor();
        cursor.movePosition(QTextCursor::End);
        if (selected)
            cursor.select(QTextCursor::Document);
        box->setTextCursor(cursor);
        QGuiApplication::clipboard()->setText(pasted);
        Press(*box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(QString::fromStdU16String(box->Text()), after);
    }

    // What Qt's X clipboard gives where its owner never answered.
    void pasteOfNothingAtAllChangesNothing()
    {
        const std::unique_ptr<korvessa::TextBox> box = ShownBox();
        box->SetText(u"2");
        QSignalSpy changes(box.get(), &korvessa::TextBox::Change);
        QGuiApplication::clipboard()->setMimeData(new QMimeData);
        Press(*box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box->Text(), std::u16string(u"2"));
        QCOMPARE(changes.count(), 0);
    }
};

QTEST_MAIN(TextBoxTest)
#include "tst_text_box.moc"
