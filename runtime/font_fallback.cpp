// SPDX-License-Identifier: MIT
#include "font_fallback.h"

#include <QApplication>
#include <QFontDatabase>
#include <QString>
#include <QStringList>
#include <qpa/qplatformfontdatabase.h>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <optional>
#include <vector>

namespace korvessa {
namespace {

struct FontStyle {
    QString requested;         // the name the form asks for
    QStringList sameStyle;     // faces of the same style, best first
};

// The Song (Ming) and Kai faces of Windows, then their GB2312 namesakes from
// Debian's AR PL packages. Each face is named once, in English: a face is
// found by any of the names it has (see FaceNames).
const FontStyle kStyles[] = {
    {QStringLiteral("宋体"), {QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("AR PL SungtiL GB")}},
    {QStringLiteral("楷体_GB2312"),
     {QStringLiteral("KaiTi_GB2312"), QStringLiteral("KaiTi"), QStringLiteral("AR PL KaitiM GB")}},
};

// The font database lists each family under one name only. writingSystems()
// is empty for a name it does not list, so it answers both questions.
// hasFamily() would also have fontconfig resolve the name as an alias first,
// a tenth of a millisecond for each of the names: most of what our own
// start-up added to the bare toolkit's.
bool ListedWithSimplifiedChinese(const QString& family)
{
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese);
}

// Every name of every face fontconfig knows. A face has a name in each
// language its maker gave, and the database lists it under the one in the
// session's language: with LANG=zh_CN.UTF-8, AR PL SungtiL GB is listed as
// 文鼎ＰＬ简报宋. Read on first use, in one pass over the fonts (about 0.1 ms
// for 130 fonts), so a session where the names we ask for are the listed
// ones pays nothing.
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

// The listed name of the style's best face, the requested one first; empty
// when the machine has no face of that style.
QString BestFace(const FontStyle& style, FaceNames& faceNames)
{
    const QStringList names = QStringList{style.requested} + style.sameStyle;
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
void ReportLackingOnce(const QStringList& lacking)
{
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    const bool one = lacking.size() == 1;
    const QString line = QStringLiteral("%1: missing the font%2 %3, and any face of %4 style for Simplified Chinese; "
                                        "the window uses the nearest faces it has.\n")
                             .arg(QApplication::applicationName(), one ? QString() : QStringLiteral("s"),
                                  lacking.join(QStringLiteral(" and ")), one ? QStringLiteral("its") : QStringLiteral("their"));
    std::fputs(line.toUtf8().constData(), stderr);
}

}  // namespace

void InstallFontFallbacks()
{
    FaceNames faceNames;
    QStringList lacking;
    for (const FontStyle& style : kStyles) {
        const QString face = BestFace(style, faceNames);
        if (face.isEmpty())
            lacking << style.requested;
        else if (face.compare(style.requested, Qt::CaseInsensitive) != 0)
            QPlatformFontDatabase::registerAliasToFontFamily(face, style.requested);
    }
    if (!lacking.isEmpty())
        ReportLackingOnce(lacking);
}

}  // namespace korvessa
