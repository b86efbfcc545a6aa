// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace korvessa {

struct FontStandIns;

// Makes each face the forms name resolve, where this machine lacks it, to
// the first of its stand-ins that the machine has with Simplified Chinese,
// through Qt's font substitution, so that style sheets find it too. A
// stand-in is found by any of its names, in whichever language the session
// lists it. A machine with the face itself keeps it. Where neither the face
// nor any stand-in exists, says so once on stderr, naming the faces, and
// leaves them to Qt's own fallback.
//
// Needs the application object. Call it before anything asks for those
// faces: Qt keeps what a name first resolved to.
void InstallFontFallbacks(const std::vector<FontStandIns>& fonts);

}  // namespace korvessa
