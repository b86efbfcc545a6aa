// SPDX-License-Identifier: MIT
#include "text_box.h"

#include "announcement.h"
#include "toolkit_translations.h"

#include <QContextMenuEvent>

#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextOption>

#include <algorithm>
#include <utility>

namespace korvessa {
namespace {

QString RawText(const QPlainTextEdit& box)
{
    // toPlainText() would also turn no-break spaces into spaces; only the
    // paragraph and line separators the document uses for breaks are mapped.
    QString text = box.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

// The document would otherwise keep every edit for as long as the box
// lives, so a box fed all day would grow without end. At the 101st edit the
// history starts afresh.
constexpr int kUndoSteps = 100;

// A text with a word longer than this, far wider than any box, is wrapped
// anywhere throughout, not only inside that word: Qt's word wrapping would
// measure such a word once for each line it fills, which makes a megabyte of
// digits take minutes.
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
    return RawText(*this).toStdU16String();
}

void TextBox::SetText(std::u16string_view text)
{
    setPlainText(QStringView(text.data(), static_cast<qsizetype>(text.size())).toString());
    // With the focus here, the screen reader reads the change itself.
    if (announcement_ != nullptr && !hasFocus())
        announcement_->Announce(RawText(*this));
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

void TextBox::NoteTextChanged()
{
    // QPlainTextEdit also reports edits that leave the text as it was, such
    // as a format change or typing over a selection with the same character.
    QString text = RawText(*this);
    if (text == lastText_)
        return;
    lastText_ = std::move(text);
    emit Change();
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

void TextBox::contextMenuEvent(QContextMenuEvent* event)
{
    EnsureToolkitTranslations();  // the menu's texts, which Qt makes as it opens
    QPlainTextEdit::contextMenuEvent(event);
}

}  // namespace korvessa
