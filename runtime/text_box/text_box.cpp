// SPDX-License-Identifier: MIT
#include "text_box.h"

#include "announcement.h"

#include <QInputMethodEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QStringView>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <utility>

namespace korvessa {
namespace {

// The document would otherwise keep every edit for as long as the box
// lives, so a box fed all day would grow without end. At the 101st edit the
// history starts afresh.
constexpr int kUndoSteps = 100;

// A text with a word longer than this, far wider than any box, is wrapped
// anywhere throughout, not only inside that word: Qt's word wrapping would
// measure such a word once for each line it fills, so the time would grow
// with the square of the word's length.
constexpr qsizetype kLongestWordWrapped = 256;

// The longest run of characters between two places where a line may break,
// the blanks the run ends with not counted.
qsizetype LongestWord(const QString& text)
{
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype longest = 0;
    qsizetype start = 0;
    for (qsizetype end = breaks.toNextBoundary(); end > 0; end = breaks.toNextBoundary()) {
        qsizetype wordEnd = end;
        while (wordEnd > start && text.at(wordEnd - 1).isSpace())
            --wordEnd;
        longest = std::max(longest, wordEnd - start);
        start = end;
    }
    return longest;
}

// How much of a text fits into `room` code units, cut where a character
// ends: never between the two halves of a surrogate pair, a letter and its
// accent, or a carriage return and its line feed.
qsizetype FittingLength(const QString& text, qsizetype room)
{
    if (room <= 0)
        return 0;
    if (text.size() <= room)
        return text.size();
    // Whether a character ends at `room` depends on what comes before it and
    // on the one code unit after it.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, QStringView(text).first(room + 1));
    characters.setPosition(room);
    return characters.isAtBoundary() ? room : characters.toPreviousBoundary();
}

}  // namespace

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    // The document records a margin change as an edit that Ctrl+Z takes back.
    // This one is part of how the box looks: left on the undo stack, a fresh
    // box would offer 撤消 with nothing typed, and undoing it would offer 重做.
    document()->setUndoRedoEnabled(false);
    document()->setDocumentMargin(1);
    document()->setUndoRedoEnabled(true);

    // contentsChange comes before the document lays out the changed text, so
    // the wrap mode is right before any line of it is measured.
    connect(document(), &QTextDocument::contentsChange, this, &TextBox::KeepWrappingLinear);
    connect(this, &QPlainTextEdit::textChanged, this, &TextBox::NoteTextChanged);
    // Queued: the document must not lose its undo stack while it is still
    // pushing onto it, or in the middle of an undo.
    connect(document(), &QTextDocument::undoCommandAdded, this, &TextBox::BoundUndoHistory, Qt::QueuedConnection);
}

std::u16string TextBox::Text() const
{
    return RawText().toStdU16String();
}

QString TextBox::RawText() const
{
    // toPlainText() would also turn no-break spaces into spaces; only the
    // paragraph and line separators the document uses for breaks are mapped.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

void TextBox::SetText(std::u16string_view text)
{
    setPlainText(QStringView(text.data(), static_cast<qsizetype>(text.size())).toString());
    // With the focus here, the screen reader reads the change itself.
    if (announcement_ != nullptr && !hasFocus())
        announcement_->Announce(RawText());
}

void TextBox::SetAnnouncesText(bool announces)
{
    if (announces == AnnouncesText())
        return;
    if (announces) {
        announcement_ = new Announcement(this);
    } else {
        delete announcement_;
        announcement_ = nullptr;
    }
}

void TextBox::inputMethodEvent(QInputMethodEvent* event)
{
    // The first preedit over a selection removes the selection, and Qt
    // reports that as a change of the text; a box shown then would take the
    // focus from the composition, and the input method would commit its raw
    // letters into this box.
    {
        const QScopedValueRollback<bool> inEvent(inInputMethodEvent_, true);
        QPlainTextEdit::inputMethodEvent(event);
    }
    // What the event did is looked at once the input method is done with it
    // too (the end of a composition may change nothing Qt reports): ibus's Qt
    // frontend forgets a committed preedit only after sending the commit, and
    // a box that took the focus before then would have it commit the same
    // text again.
    QMetaObject::invokeMethod(this, [this] { NoteTextChanged(); }, Qt::QueuedConnection);
}

bool TextBox::Composing() const
{
    return inInputMethodEvent_ || !textCursor().block().layout()->preeditAreaText().isEmpty();
}

// Qt keeps a block with its own text layout for every line of a box and
// lays out whole each block it shows; no public API makes either cheaper, so
// the paste, the one way a big text comes in at once, is cut at the limit
// before Qt sees it.
void TextBox::insertFromMimeData(const QMimeData* source)
{
    // An owner of the clipboard that never answers leaves a source with no
    // formats at all, where Qt's own paste reads past the end of the list.
    if (source == nullptr || isReadOnly() || source->formats().isEmpty())
        return;
    QString text = source->text();
    const QTextCursor cursor = textCursor();
    const qsizetype kept = document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
    text.truncate(FittingLength(text, kMostPasted - kept));
    if (text.isEmpty())
        return;
    insertPlainText(text);
    ensureCursorVisible();
}

void TextBox::NoteTextChanged()
{
    if (reporting_) {
        // Such as an input method committing as the handler's message box
        // takes the focus.
        changedWhileReporting_ = true;
        return;
    }
    if (Composing())
        return;
    const QScopedValueRollback<bool> reporting(reporting_, true);
    // QPlainTextEdit also reports edits that leave the text as it was, such
    // as a format change or typing over a selection with the same character.
    for (QString text = RawText(); text != lastText_;) {
        lastText_ = std::move(text);
        changedWhileReporting_ = false;
        emit Change();
        if (!changedWhileReporting_ || Composing())
            return;
        text = RawText();
    }
}

void TextBox::KeepWrappingLinear()
{
    const bool hugeWord = document()->characterCount() > kLongestWordWrapped &&
                          LongestWord(document()->toRawText()) > kLongestWordWrapped;
    const QTextOption::WrapMode mode = hugeWord ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    if (wordWrapMode() != mode)
        setWordWrapMode(mode);
}

void TextBox::BoundUndoHistory()
{
    if (document()->availableUndoSteps() > kUndoSteps)
        document()->clearUndoRedoStacks();
}

}  // namespace korvessa
