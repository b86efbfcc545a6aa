#include "text_box.h"

#include <QTextDocument>
#include <QTextOption>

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

}  // namespace

TextBox::TextBox(QWidget* parent) : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setTabChangesFocus(true);
    document()->setDocumentMargin(1);

    connect(this, &QPlainTextEdit::textChanged, this, &TextBox::NoteTextChanged);
}

std::u16string TextBox::Text() const
{
    return RawText(*this).toStdU16String();
}

void TextBox::SetText(std::u16string_view text)
{
    setPlainText(QStringView(text.data(), static_cast<qsizetype>(text.size())).toString());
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

}  // namespace korvessa
