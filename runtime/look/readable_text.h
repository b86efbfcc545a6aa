// SPDX-License-Identifier: MIT
#pragma once

// A control's text kept readable on a face the form fixes, whatever colours
// the theme brings. It changes no face and no colour that already reads; the
// arithmetic is contrast.h's.

#include <QPalette>

class QWidget;

namespace korvessa {

// Keeps a control's text readable on a face its style sheet fixes, in any
// theme. The text keeps the theme's colour for its role wherever that has
// enough contrast with the face (see LeastContrastForText: 4.5:1, 3:1 for
// large text), so the default theme draws exactly as before. Where it has
// not, as with a dark theme's near-white text on yellow, the text takes the
// first of the theme's other text colours that has, or else black or white.
// Follows the theme when it changes while the program runs. Disabled text is
// left as the theme draws it. Call once per control; the watcher lives as
// long as the control.
void KeepTextReadable(QWidget* control, QPalette::ColorRole text, QPalette::ColorRole face);

}  // namespace korvessa
