// SPDX-License-Identifier: MIT
#include "korvessa_project.h"

#include "main_window.h"

namespace korvessa {

ProjectDescription KorvessaProject()
{
    return {
        .StartUpObject = [] { return std::make_unique<Form1>(); },
        .Title = u"Korvessa",
        // packaging/org.korvessa.Korvessa.desktop
        .DesktopEntry = u"org.korvessa.Korvessa",
        .Locale = 2052,
        // The Song (Ming) and Kai faces of a Chinese Windows, which form1.ui
        // names, then their namesakes from other systems and from Debian's
        // AR PL packages (fonts-arphic-gbsn00lp, fonts-arphic-gkai00mp).
        .Fonts = {{u"宋体", {u"SimSun", u"NSimSun", u"AR PL SungtiL GB"}},
                  {u"楷体_GB2312", {u"KaiTi_GB2312", u"KaiTi", u"AR PL KaitiM GB"}}},
        // As a Chinese Windows draws its message boxes, the button too.
        .MessageFont = u"宋体",
    };
}

}  // namespace korvessa
