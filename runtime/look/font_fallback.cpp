// SPDX-License-Identifier: MIT
#include "font_fallback.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

namespace korvessa {
namespace {

using Picks = std::vector<std::pair<QString, QString>>;

// Each face the forms name and the face picked for it, where they differ,
// kept on the application object: the runtime keeps no state of its own,
// and a new application picks afresh.
constexpr char kPicksProperty[] = "korvessaFacePicks";

Picks PicksMade()
{
    Picks picks;
    if (QCoreApplication::instance() == nullptr)
        return picks;
    const QStringList flat = QCoreApplication::instance()->property(kPicksProperty).toStringList();
    for (qsizetype i = 0; i + 1 < flat.size(); i += 2)
        picks.emplace_back(flat[i], flat[i + 1]);
    return picks;
}

// The font database lists each family under one name only. writingSystems()
// is empty for a name it does not list, so it answers both questions.
// hasFamily() would also have fontconfig resolve the name as an alias first,
// a search of its own for each name.
bool ListedWithSimplifiedChinese(const QString& family)
{
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese);
}

// Every name of every face fontconfig knows. A face has a name in each
// language its maker gave, and the database lists it under the one in the
// session's language: in a Chinese session, a Chinese face is listed by its
// Chinese name. Read on first use, in one pass over the fonts, so a session
// where the names asked for are the listed ones pays nothing.
class FaceNames {
public:
    // The name the database lists for the face that has this name among its
    // names and covers Simplified Chinese; empty when there is none.
    QString ListedName(const QString& anyName)
    {
        for (const QStringList& names : Faces()) {
            if (!names.contains(anyName, Qt::CaseInsensitive))
                continue;
            for (const QString& name : names)
                if (ListedWithSimplifiedChinese(name))
                    return name;
        }
        return {};
    }

private:
    const std::vector<QStringList>& Faces()
    {
        if (faces_)
            return *faces_;
        faces_.emplace();
        FcPattern* any = FcPatternCreate();
        FcObjectSet* familyOnly = FcObjectSetBuild(FC_FAMILY, nullptr);
        if (FcFontSet* fonts = any && familyOnly ? FcFontList(nullptr, any, familyOnly) : nullptr) {
            for (int i = 0; i < fonts->nfont; ++i) {
                QStringList names;
                FcChar8* name = nullptr;
                for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k)
                    names << QString::fromUtf8(reinterpret_cast<const char*>(name));
                faces_->push_back(names);
            }
            FcFontSetDestroy(fonts);
        }
        if (familyOnly)
            FcObjectSetDestroy(familyOnly);
        if (any)
            FcPatternDestroy(any);
        return *faces_;
    }

    std::optional<std::vector<QStringList>> faces_;
};

// The listed name of the best face: the one asked for, then its stand-ins;
// empty when the machine has none of them.
QString BestFace(const FontStandIns& font, FaceNames& faceNames)
{
    QStringList names{QString::fromStdU16String(font.Face)};
    for (const std::u16string& standIn : font.SameStyle)
        names << QString::fromStdU16String(standIn);
    for (const QString& name : names)
        if (ListedWithSimplifiedChinese(name))
            return name;
    for (const QString& name : names) {
        const QString listed = faceNames.ListedName(name);
        if (!listed.isEmpty())
            return listed;
    }
    return {};
}

// Qt's own fallback then draws each character with whatever face has it, so
// the window still opens; the line says why it may look wrong.
void ReportLacking(const QStringList& lacking)
{
    const bool one = lacking.size() == 1;
    const QString line = QStringLiteral("%1: missing the font%2 %3, and any face of %4 style for Simplified Chinese; "
                                        "the window uses the nearest faces it has.\n")
                             .arg(QApplication::applicationName(), one ? QString() : QStringLiteral("s"),
                                  lacking.join(QStringLiteral(" and ")), one ? QStringLiteral("its") : QStringLiteral("their"));
    std::fputs(line.toUtf8().constData(), stderr);
}

}  // namespace

void InstallFontFallbacks(const std::vector<FontStandIns>& fonts)
{
    FaceNames faceNames;
    QStringList lacking;
    QStringList picks;
    for (const FontStandIns& font : fonts) {
        const QString requested = QString::fromStdU16String(font.Face);
        const QString face = BestFace(font, faceNames);
        if (face.isEmpty())
            lacking << requested;
        else if (face.compare(requested, Qt::CaseInsensitive) != 0)
            picks << requested << face;
    }
    QCoreApplication::instance()->setProperty(kPicksProperty, picks);
    if (!lacking.isEmpty())
        ReportLacking(lacking);
}

QString FallbackFace(const QString& family)
{
    for (const auto& [requested, face] : PicksMade())
        if (requested.compare(family, Qt::CaseInsensitive) == 0)
            return face;
    return family;
}

// Named in the fonts and the style sheets, the face is the one Qt finds as
// the form is built. A substitution would leave Qt to look for the missing
// name first, and then walk fontconfig's whole fallback list for it
// (FcFontSort), for each control's font and each script, several times
// before the first frame where naming the face leaves it the one walk a
// text box's first layout makes.
void NameFallbackFaces(QWidget& form)
{
    const Picks picks = PicksMade();
    QList<QWidget*> widgets = form.findChildren<QWidget*>();
    widgets.prepend(&form);
    for (QWidget* widget : widgets) {
        QString sheet = widget->styleSheet();
        for (const auto& [requested, face] : picks)
            for (const QChar quote : {u'"', u'\''})
                sheet.replace(quote + requested + quote, quote + face + quote, Qt::CaseInsensitive);
        if (sheet != widget->styleSheet())
            widget->setStyleSheet(sheet);
        // A font the form gives the widget itself, not one it inherits.
        if (!widget->testAttribute(Qt::WA_SetFont))
            continue;
        QFont font = widget->font();
        const QString named = font.families().value(0, font.family());
        for (const auto& [requested, face] : picks)
            if (named.compare(requested, Qt::CaseInsensitive) == 0) {
                font.setFamilies({face});
                widget->setFont(font);
                break;
            }
    }
}

}  // namespace korvessa
