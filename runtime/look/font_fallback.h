// SPDX-License-Identifier: MIT
#pragma once

// The faces a program's forms name, made to draw on a machine that lacks
// them: a stand-in of the same style is picked once, at start, and named
// wherever a form asks for the face. It chooses no face itself; the program
// gives the names and their stand-ins.

#include <string>
#include <vector>

class QString;
class QWidget;

namespace korvessa {

// A face that the program's forms name, and the faces of the same style that
// stand in for it, best first, on a machine that lacks it.
struct FontStandIns {
    std::u16string Face;
    std::vector<std::u16string> SameStyle;
};

// Picks, for each face the forms name that this machine lacks, the first of
// its stand-ins that the machine has with Simplified Chinese, found by any of
// its names, in whichever language the session lists it; a machine with the
// face itself keeps it. Where neither the face nor any stand-in exists, says
// so on stderr, naming the faces, and leaves them to Qt's own fallback.
// The picks are kept with the application object for the two calls below;
// call it once, with the application object made.
void InstallFontFallbacks(const std::vector<FontStandIns>& fonts);

// The face drawn for a face the forms name: its pick, or the name itself.
[[nodiscard]] QString FallbackFace(const QString& family);

// Names each pick where the form and its controls name the face it stands
// in for: in their fonts, and quoted in their style sheets, where
// font: 12pt "宋体" becomes font: 12pt "AR PL SungtiL GB". Call it before
// the form is shown.
void NameFallbackFaces(QWidget& form);

}  // namespace korvessa
