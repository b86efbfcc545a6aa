#pragma once

#include <memory>

class QWidget;

namespace korvessa::bench {

// The fare box window as bare Qt draws it: the same six controls with the same
// names, captions, geometry, style sheets and font names as window/form1.ui,
// built by hand, with no runtime layer and no event handlers. Not shown yet.
[[nodiscard]] std::unique_ptr<QWidget> MakeFloorWindow();

// Points the Windows font names at the AR PL faces the project installs, the
// faces the program falls back to on Debian: one substitution per name and
// no look at the font database. Needs the application object.
void NameFloorFaces();

}  // namespace korvessa::bench
