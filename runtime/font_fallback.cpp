#include "font_fallback.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QString>
#include <QStringList>

#include <cstdio>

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

// writingSystems() is empty for a family the database lacks, so it answers
// both questions. hasFamily() would also have fontconfig resolve the name as
// an alias first, a tenth of a millisecond for each of the nine names: most
// of what our own start-up added to the bare toolkit's.
bool CoversSimplifiedChinese(const QString& family)
{
    return QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese);
}

bool SubstituteSameStyle(const FontStyle& style)
{
    for (const QString& candidate : style.sameStyle) {
        if (CoversSimplifiedChinese(candidate)) {
            QFont::insertSubstitution(style.requested, candidate);
            return true;
        }
    }
    return false;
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
    QStringList lacking;
    for (const FontStyle& style : kStyles) {
        if (!CoversSimplifiedChinese(style.requested) && !SubstituteSameStyle(style))
            lacking << style.requested;
    }
    if (!lacking.isEmpty())
        ReportLackingOnce(lacking);
}

}  // namespace korvessa
