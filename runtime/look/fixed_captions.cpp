// SPDX-License-Identifier: MIT
#include "fixed_captions.h"

#include <QAbstractButton>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QList>
#include <QString>
#include <QStringView>
#include <QWidget>

namespace korvessa {
namespace {

QString FixedCaption(const QWidget& widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return button->text();
    return {};
}

// Only a face the database lists with Simplified Chinese is the face Qt
// draws every script of the caption in; a name it does not list leaves the
// face to Qt's own fallback, which may pick another for each script.
bool HoldsEveryCharacter(const QFont& font, const QString& caption)
{
    if (!QFontDatabase::writingSystems(font.families().value(0, font.family()))
             .contains(QFontDatabase::SimplifiedChinese))
        return false;
    QFont alone = font;
    alone.setStyleStrategy(QFont::NoFontMerging);
    const QFontMetrics metrics(alone);
    for (const char32_t character : QStringView(caption).toUcs4())
        if (!metrics.inFontUcs4(character))
            return false;
    return true;
}

}  // namespace

void DrawFixedCaptionsInTheirFaceAlone(QWidget& form)
{
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        const QString caption = FixedCaption(*widget);
        if (caption.isEmpty())
            continue;
        // A style sheet's font is the widget's once it is polished, and
        // keeps what the widget's own font says of merging.
        widget->ensurePolished();
        QFont font = widget->font();
        if (font.styleStrategy() & QFont::NoFontMerging || !HoldsEveryCharacter(font, caption))
            continue;
        font.setStyleStrategy(QFont::NoFontMerging);
        widget->setFont(font);
    }
}

}  // namespace korvessa
