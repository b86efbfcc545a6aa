// SPDX-License-Identifier: MIT
#include "accessible_text_box.h"

#include "announcement.h"
#include "text_box.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace korvessa {
namespace {

// Offsets count UTF-16 code units from the start of the text, as Qt's do;
// a line break is one. The line, word and sentence boundaries are
// QAccessibleTextInterface's own, which split lines at line feeds only.
class AccessibleTextBox : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit AccessibleTextBox(TextBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.multiLine = true;
        state.selectableText = true;
        state.readOnly = Box()->isReadOnly();
        state.editable = !Box()->isReadOnly();
        return state;
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return Box()->RawText();
        return QAccessibleWidget::text(type);
    }

    // The text interface.

    QString text(int startOffset, int endOffset) const override
    {
        const QString whole = Box()->RawText();
        const int start = std::clamp(startOffset, 0, static_cast<int>(whole.size()));
        const int end = std::clamp(endOffset, start, static_cast<int>(whole.size()));
        return whole.mid(start, end - start);
    }

    int characterCount() const override { return Box()->document()->characterCount() - 1; }

    int cursorPosition() const override { return Box()->textCursor().position(); }

    void setCursorPosition(int position) override
    {
        QTextCursor cursor = Box()->textCursor();
        cursor.setPosition(Clamped(position));
        Box()->setTextCursor(cursor);
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const QTextCursor cursor = Box()->textCursor();
        if (selectionIndex != 0 || !cursor.hasSelection())
            return;
        *startOffset = cursor.selectionStart();
        *endOffset = cursor.selectionEnd();
    }

    int selectionCount() const override { return Box()->textCursor().hasSelection() ? 1 : 0; }

    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }

    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = Box()->textCursor();
        cursor.clearSelection();
        Box()->setTextCursor(cursor);
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        QTextCursor cursor = Box()->textCursor();
        cursor.setPosition(Clamped(startOffset));
        cursor.setPosition(Clamped(endOffset), QTextCursor::KeepAnchor);
        Box()->setTextCursor(cursor);
    }

    // Where the character is drawn, in screen coordinates: from the caret
    // before it to the caret after it when both are on one row.
    QRect characterRect(int offset) const override
    {
        if (offset < 0 || offset >= characterCount())
            return {};
        const QRect before = Box()->cursorRect(CursorAt(offset));
        const QRect after = Box()->cursorRect(CursorAt(offset + 1));
        int width = after.left() - before.left();
        if (after.top() != before.top() || width <= 0)
            width = Box()->fontMetrics().horizontalAdvance(Box()->document()->characterAt(offset));
        const QRect inViewport(before.left(), before.top(), width, before.height());
        return {Box()->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size()};
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        const QPoint inViewport = Box()->viewport()->mapFromGlobal(point);
        if (!Box()->viewport()->rect().contains(inViewport))
            return -1;
        return Box()->cursorForPosition(inViewport).position();
    }

    // The box has no scroll bars to move, as with Qt's plain text edit.
    void scrollToSubstring(int, int) override {}

    // The text is plain, one run without attributes of its own.
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // The editable text interface: edits go through the document, so each
    // raises the box's Change as typing does.

    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }

    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }

    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        if (Box()->isReadOnly())
            return;
        QTextCursor cursor = CursorAt(startOffset);
        cursor.setPosition(Clamped(endOffset), QTextCursor::KeepAnchor);
        cursor.insertText(text);
    }

private:
    [[nodiscard]] TextBox* Box() const { return static_cast<TextBox*>(object()); }

    [[nodiscard]] int Clamped(int offset) const { return std::clamp(offset, 0, characterCount()); }

    [[nodiscard]] QTextCursor CursorAt(int offset) const
    {
        QTextCursor cursor(Box()->document());
        cursor.setPosition(Clamped(offset));
        return cursor;
    }
};

class AccessibleAnnouncement : public QAccessibleWidget {
public:
    explicit AccessibleAnnouncement(Announcement* announcement)
        : QAccessibleWidget(announcement, QAccessible::Notification)
    {
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name)
            return static_cast<const Announcement*>(object())->Text();
        return QAccessibleWidget::text(type);
    }
};

// Asked for each class of a widget in turn, from its own on; a plain text
// edit that is not a TextBox never matches, and Qt's own interface serves it.
QAccessibleInterface* MakeAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String(TextBox::staticMetaObject.className()))
        return new AccessibleTextBox(static_cast<TextBox*>(object));
    if (className == QLatin1String(Announcement::staticMetaObject.className()))
        return new AccessibleAnnouncement(static_cast<Announcement*>(object));
    return nullptr;
}

}  // namespace

void InstallAccessibleTextBox()
{
    // The factory installed last is asked first, before Qt's own widgets.
    QAccessible::installFactory(&MakeAccessible);
}

}  // namespace korvessa
