// SPDX-License-Identifier: MIT
#pragma once

namespace korvessa {

// Makes the Windows font names that the form asks for, "宋体" and "楷体_GB2312",
// resolve to a face of the same style that this machine has and that covers
// Simplified Chinese. Each name becomes another name of its face in Qt's font
// database, so a font that asks for it, a style sheet's included, finds the
// face straight away: no substitute to try first and no walk through the
// fallbacks of a family the machine lacks. A face is found by any of its
// names, whichever language the session lists it in. A machine with the
// original face keeps it. Where neither the face nor one of its style exists,
// says so once on stderr, naming the font, and leaves the face to Qt.
//
// Needs the application object. Call it on the main thread before anything
// asks for those names (Qt keeps what a name first resolved to) and while no
// other thread resolves fonts.
void InstallFontFallbacks();

}  // namespace korvessa
