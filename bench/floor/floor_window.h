// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

class QWidget;

namespace korvessa::bench {

// The fare box window as bare Qt draws it: the program's own form,
// window/form1.ui, set up on a plain QWidget, with no runtime layer, no fare
// rules and no event handlers. Not shown yet.
[[nodiscard]] std::unique_ptr<QWidget> MakeFloorWindow();

// Points the Windows font names at the AR PL faces the project installs, the
// faces the program falls back to on Debian: one substitution per name and
// no look at the font database. Needs the application object.
void NameFloorFaces();

}  // namespace korvessa::bench
