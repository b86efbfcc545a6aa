// SPDX-License-Identifier: MIT
#pragma once

namespace korvessa {

// Makes the toolkit's own texts follow the default locale (QLocale::
// setDefault): a message box's button, a text box's context menu. Loads Qt's
// translation of its base module from the system's translations folder, once;
// a locale without one keeps Qt's English texts. The program's own texts are
// not translated. Called where one of those texts is about to show, and by
// the start-up work once the window has painted, so that the file is no part
// of what the window holds at its first frame. Boxes and menus made before
// take the texts when they load. Needs the application object.
void EnsureToolkitTranslations();

}  // namespace korvessa
