// SPDX-License-Identifier: MIT
#pragma once

// Work done only for speed: the captions a form fixes are drawn in their own
// face alone, without Qt's font merging, where that face has every one of
// their characters. It changes no pixel, and it leaves every text a user
// types, and any caption its face cannot draw whole, to Qt's merging.

class QWidget;

namespace korvessa {

// For each label and button of the form whose font names a face the machine
// lists for Simplified Chinese, and whose face has a glyph for every
// character of its caption as it stands now, turns Qt's font merging off
// (QFont::NoFontMerging): the caption looks the same, and Qt sets up no
// fallback faces for it. A caption changed later is not looked at again.
// Call it once the faces are named (NameFallbackFaces), before the form is
// shown.
void DrawFixedCaptionsInTheirFaceAlone(QWidget& form);

}  // namespace korvessa
