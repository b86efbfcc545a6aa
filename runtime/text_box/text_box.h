// SPDX-License-Identifier: MIT
#pragma once

// The runtime's multi-line text box, as a form places it: its text in and out
// as UTF-16, and one Change for every change of that text. It knows nothing
// of what the text means, and draws with whatever face, colours and frame the
// form gives it.

#include <QPlainTextEdit>
#include <QString>
#include <QtGlobal>

#include <string>
#include <string_view>

class QInputMethodEvent;
class QMimeData;

namespace korvessa {

class Announcement;

// As many as Qt's one-line box, QLineEdit, takes by default.
inline constexpr qsizetype kMostPasted = 32'767;

// A multi-line text box: plain text only, wrapping at its width (inside a
// word too long for a line as well), no scroll bars. Tab moves the focus
// instead of going into the text. Its text passes in and out as UTF-16,
// unchanged. Undo reaches up to 100 of the user's edits back; SetText starts
// the history afresh.
//
// Neither SetText nor typing has a length limit. A paste or a drop brings in
// only as much of its text as keeps the box within kMostPasted UTF-16 code
// units, cut where a character ends: a passenger pays with a few digits,
// and a huge paste would otherwise hold the window for seconds and take
// gigabytes.
//
// A box that AnnouncesText has a screen reader speak each text that SetText
// puts into it while the focus is elsewhere, such as on the button that
// changed it. What the user types is not announced: the screen reader
// already echoes it. What else a screen reader is told of the box is in
// accessible_text_box.h.
class TextBox : public QPlainTextEdit {
    Q_OBJECT
    Q_PROPERTY(bool AnnouncesText READ AnnouncesText WRITE SetAnnouncesText)

public:
    explicit TextBox(QWidget* parent = nullptr);

    // The box's whole text; each line break reads as a line feed.
    [[nodiscard]] std::u16string Text() const;
    // Replaces everything the box holds with the text.
    void SetText(std::u16string_view text);
    // Text(), as a QString for the toolkit's side.
    [[nodiscard]] QString RawText() const;

    [[nodiscard]] bool AnnouncesText() const { return announcement_ != nullptr; }
    void SetAnnouncesText(bool announces);

signals:
    // Once for every change of the text: a typed or deleted character, a paste,
    // a cut, an undo, an input method's commit. Not for anything that leaves
    // the text as it was, and not while an input method composes: pinyin typed
    // over a selection changes the text once, when the Chinese is committed in
    // its place (or, if the composition is given up, once it ends). A change
    // made while a Change handler runs is reported once that handler returns,
    // so handlers never nest.
    void Change();

protected:
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    [[nodiscard]] bool Composing() const;
    void NoteTextChanged();
    void KeepWrappingLinear();
    void BoundUndoHistory();

    QString lastText_;
    bool inInputMethodEvent_ = false;
    bool reporting_ = false;
    bool changedWhileReporting_ = false;
    Announcement* announcement_ = nullptr;
};

}  // namespace korvessa
