// SPDX-License-Identifier: MIT
#include "readable_text.h"

#include "contrast.h"

#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QObject>
#include <QWidget>

#include <array>

namespace korvessa {
namespace {

Rgb ToRgb(const QColor& colour)
{
    return {colour.red(), colour.green(), colour.blue()};
}

// The theme's colours for text on its various surfaces, tried in this order
// when the text's own one does not read on the face.
constexpr std::array kOtherTextRoles{QPalette::WindowText, QPalette::Text,            QPalette::ButtonText,
                                     QPalette::BrightText, QPalette::HighlightedText, QPalette::ToolTipText};

class TextColourKeeper : public QObject {
public:
    TextColourKeeper(QWidget* control, QPalette::ColorRole text, QPalette::ColorRole face)
        : QObject(control), control_(control), text_(text), face_(face)
    {
        control->installEventFilter(this);
        if (control->testAttribute(Qt::WA_WState_Polished))
            Update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:                   // the style sheet has given the face its colour
        case QEvent::PaletteChange:            // the face or the theme changed
        case QEvent::ApplicationPaletteChange: // the theme changed
        case QEvent::StyleChange:
            Update();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Setting the palette raises PaletteChange again; by then the colours
    // are as wanted and nothing is set.
    void Update()
    {
        const QPalette theme = QApplication::palette(control_);
        const QFont font = control_->font();
        const double least = LeastContrastForText(font.pointSizeF(), font.weight());
        QPalette palette = control_->palette();
        bool changed = false;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            std::array<Rgb, kOtherTextRoles.size()> others{};
            for (std::size_t i = 0; i < others.size(); ++i)
                others[i] = ToRgb(theme.color(group, kOtherTextRoles[i]));
            const Rgb wanted = ReadableTextColour(ToRgb(palette.color(group, face_)),
                                                  ToRgb(theme.color(group, text_)), others, least);
            const QColor colour(wanted.red, wanted.green, wanted.blue);
            if (palette.color(group, text_) != colour) {
                palette.setColor(group, text_, colour);
                changed = true;
            }
        }
        if (changed)
            control_->setPalette(palette);
    }

    QWidget* control_;
    QPalette::ColorRole text_;
    QPalette::ColorRole face_;
};

}  // namespace

void KeepTextReadable(QWidget* control, QPalette::ColorRole text, QPalette::ColorRole face)
{
    new TextColourKeeper(control, text, face);
}

}  // namespace korvessa
