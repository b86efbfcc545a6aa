// SPDX-License-Identifier: MIT
#pragma once

class QWidget;

namespace korvessa {

// Makes the Windows font names that the form asks for, "宋体" and
// "楷体_GB2312", resolve to a face of the same style that this machine has
// and that covers Simplified Chinese. A face is found by any of its names,
// whichever language the session lists it in. A machine with the original
// face keeps it. Where neither the face nor one of its style exists, says so
// once on stderr, naming the font, and leaves the face to Qt. Needs the
// application object.
void InstallFontFallbacks();

// Where the style sheets of the window and its controls ask for one of those
// names and InstallFontFallbacks picked a face for it, they name that face
// instead. The pixels are the same; Qt no longer looks for the missing name
// and its fallbacks every time it resolves one of those fonts. Call before the
// window is first shown.
void NameFallbackFaces(QWidget& window);

}  // namespace korvessa
