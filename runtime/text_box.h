// SPDX-License-Identifier: MIT
#pragma once

#include <QPlainTextEdit>
#include <QString>

#include <string>
#include <string_view>

class QContextMenuEvent;

namespace korvessa {

class Announcement;

// A multi-line text box: plain text only, wrapping at its width (inside a
// word too long for a line as well), no scroll bars, no length limit. Tab
// moves the focus instead of going into the text. Its text passes in and out
// as UTF-16, unchanged. Undo reaches up to 100 of the user's edits back;
// SetText starts the history afresh.
//
// A box that AnnouncesText has a screen reader speak each text that SetText
// puts into it while the focus is elsewhere, such as on the button that
// changed it. What the user types is not announced: the screen reader
// already echoes it.
class TextBox : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(bool AnnouncesText READ AnnouncesText WRITE SetAnnouncesText)

public:
    explicit TextBox(QWidget* parent = nullptr);

    // The box's whole text; each line break reads as a line feed.
    [[nodiscard]] std::u16string Text() const;
    // Replaces everything the box holds with the text.
    void SetText(std::u16string_view text);

    [[nodiscard]] bool AnnouncesText() const { return announcement_ != nullptr; }
    void SetAnnouncesText(bool announces);

signals:
    // Once for every change of the text: a typed or deleted character, a paste,
    // a cut, an undo. Not for anything that leaves the text as it was.
    void Change();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void NoteTextChanged();
    void KeepWrappingLinear();
    void BoundUndoHistory();

    QString lastText_;
    Announcement* announcement_ = nullptr;
};

}  // namespace korvessa
