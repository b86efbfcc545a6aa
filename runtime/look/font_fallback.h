// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

class QString;
class QWidget;

namespace korvessa {

struct FontStandIns;

// Picks, for each face the forms name that this machine lacks, the first of
// its stand-ins that the machine has with Simplified Chinese, found by any of
// its names, in whichever language the session lists it; a machine with the
// face itself keeps it. Where neither the face nor any stand-in exists, says
// so once on stderr, naming the faces, and leaves them to Qt's own fallback.
// The picks are kept for the two calls below. Needs the application object.
void InstallFontFallbacks(const std::vector<FontStandIns>& fonts);

// The face drawn for a face the forms name: its pick, or the name itself.
[[nodiscard]] QString FallbackFace(const QString& family);

// Names each pick where the style sheets of the form and its controls name
// the face it stands in for, quoted: font: 12pt "宋体" becomes
// font: 12pt "AR PL SungtiL GB". Call it before the form is shown.
void NameFallbackFaces(QWidget& form);

}  // namespace korvessa
