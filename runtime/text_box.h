// SPDX-License-Identifier: MIT
#pragma once

#include <QPlainTextEdit>
#include <QString>

#include <string>
#include <string_view>

namespace korvessa {

class Announcement;

// A multi-line text box: plain text only, wrapping at its width (inside a long
// word too), no scroll bars, no length limit. Tab moves the focus instead of
// going into the text. Its text passes in and out as UTF-16, unchanged.
//
// A text that holds a word of more than 256 characters, far wider than the
// box, is wrapped anywhere throughout, not only inside that word: Qt's word
// wrapping would measure such a word once for each line it fills, which makes
// a megabyte of digits take minutes.
//
// Undo reaches up to 100 edits back. The document would otherwise keep every
// edit for as long as the box lives, so a coin slot fed all day would grow
// without end; at the 101st edit the history starts afresh. Only the
// passenger's edits (keys, paste, cut) can be undone: a fresh box has nothing
// to undo, and SetText starts the history afresh.
//
// A box that AnnouncesText has a screen reader speak each text the program
// puts into it with SetText while the focus is elsewhere, such as on the
// button that changed it (see Announcement). What the user types is not
// announced: the screen reader already echoes it.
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
    // The toolkit's own menu, in the program's language.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void NoteTextChanged();
    void KeepWrappingLinear();
    void BoundUndoHistory();

    QString lastText_;
    Announcement* announcement_ = nullptr;
};

}  // namespace korvessa
