// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QFont>
#include <QGlyphRun>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QMetaObject>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QRawFont>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStyle>
#include <QTest>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>

// Answers every modal message box as a passenger would, pressing Enter on it
// as soon as it is shown, and keeps what each box showed. The answer is
// queued from the box's Show event, so it runs inside the box's own event
// loop, once the box has finished showing, and the code that opened the box
// carries on once it is closed. No timer: a box costs no more than its own
// showing, which lets a benchmark time a check through the window.
class MessageBoxCloser : public QObject {
    // Adds the faces that draw `text` in `font`, as a label lays it out.
    static void AddFaces(QList<QRawFont>& faces, const QString& text, const QFont& font)
    {
        QTextLayout layout(text, font);
        layout.beginLayout();
        while (layout.createLine().isValid()) {
        }
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const QRawFont face = run.rawFont();
            if (std::none_of(faces.begin(), faces.end(), [&](const QRawFont& seen) { return SameFace(seen, face); }))
                faces << face;
        }
    }

public:
    // Whether two fonts are the same face, whichever names they were asked
    // for by: a font's family name is the one it was asked for.
    static bool SameFace(const QRawFont& a, const QRawFont& b)
    {
        return a.fontTable("head") == b.fontTable("head") && a.fontTable("name") == b.fontTable("name");
    }

    struct SeenBox {
        QString title;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons standardButtons;
        QStringList buttonTexts;
        QSize size;  // the client area, without the window manager's frame
        QFont textFont;
        QList<QFont> buttonFonts;
        QString style;        // the name of the style it is drawn in
        QColor windowColour;  // its palette's background

        // The faces its text and its buttons' are drawn in, as a label lays
        // them out; worked out only when asked, so a box costs no more.
        [[nodiscard]] QList<QRawFont> TextFaces() const
        {
            QList<QRawFont> faces;
            AddFaces(faces, text, textFont);
            for (qsizetype i = 0; i < buttonTexts.size() && i < buttonFonts.size(); ++i)
                AddFaces(faces, buttonTexts.at(i), buttonFonts.at(i));
            return faces;
        }
    };

    MessageBoxCloser() { QApplication::instance()->installEventFilter(this); }

    // Answers each box once it has painted, as a passenger who reads it
    // would, instead of as soon as it shows: a box draws its text and its
    // button's icon as it paints.
    void AnswerOncePainted() { oncePainted_ = true; }

    [[nodiscard]] const QList<SeenBox>& Seen() const { return seen_; }
    [[nodiscard]] QStringList SeenTexts() const
    {
        QStringList texts;
        for (const SeenBox& box : seen_)
            texts << box.text;
        return texts;
    }
    void Forget() { seen_.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* box = qobject_cast<QMessageBox*>(watched); box != nullptr && box->isModal()) {
                if (oncePainted_)
                    unpainted_ = box;
                else
                    AnswerSoon(box);
            }
        } else if (event->type() == QEvent::Paint && unpainted_ != nullptr) {
            // The whole box paints in one pass; the answer comes after it.
            if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && widget->window() == unpainted_) {
                AnswerSoon(unpainted_);
                unpainted_.clear();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void AnswerSoon(QMessageBox* box)
    {
        QMetaObject::invokeMethod(this, [this, shown = QPointer<QMessageBox>(box)] { Answer(shown); },
                                  Qt::QueuedConnection);
    }

    void Answer(QMessageBox* box)
    {
        if (box == nullptr || !box->isVisible())
            return;
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        SeenBox seen{box->windowTitle(), box->text(), box->icon(), box->standardButtons(), {}, box->size(),
                     label != nullptr ? label->font() : box->font(), {}, box->style()->name(),
                     box->palette().color(QPalette::Window)};
        for (const QAbstractButton* button : box->buttons()) {
            seen.buttonTexts << button->text();
            seen.buttonFonts << button->font();
        }
        seen_ << seen;
        QTest::keyClick(box, Qt::Key_Return);
    }

    QList<SeenBox> seen_;
    bool oncePainted_ = false;
    QPointer<QMessageBox> unpainted_;  // shown, to be answered once painted
};
