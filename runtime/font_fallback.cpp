#include "font_fallback.h"

#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

namespace korvessa {
namespace {

struct FontStyle {
    QString requested;         // the name the form asks for
    QStringList sameStyle;     // faces of the same style, best first
};

// The Song (Ming) and Kai faces of Windows, then their GB2312 namesakes from
// Debian's AR PL packages.
const FontStyle kStyles[] = {
    {QStringLiteral("宋体"), {QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("AR PL SungtiL GB")}},
    {QStringLiteral("楷体_GB2312"),
     {QStringLiteral("KaiTi_GB2312"), QStringLiteral("KaiTi"), QStringLiteral("楷体"), QStringLiteral("AR PL KaitiM GB")}},
};

bool CoversSimplifiedChinese(const QString& family)
{
    return QFontDatabase::hasFamily(family) &&
           QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese);
}

}  // namespace

void InstallFontFallbacks()
{
    for (const FontStyle& style : kStyles) {
        if (CoversSimplifiedChinese(style.requested))
            continue;
        for (const QString& candidate : style.sameStyle) {
            if (CoversSimplifiedChinese(candidate)) {
                QFont::insertSubstitution(style.requested, candidate);
                break;
            }
        }
    }
}

}  // namespace korvessa
