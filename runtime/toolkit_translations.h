// SPDX-License-Identifier: MIT
#pragma once

class QLocale;

namespace korvessa {

// Makes the toolkit's own texts follow the program's locale: the message
// box's button, the text boxes' context menu. Loads Qt's translation of its
// base module from the system's translations folder; a locale without one
// keeps Qt's English texts. The program's own texts are not translated here:
// they are written in Chinese already. Needs the application object.
void InstallToolkitTranslations(const QLocale& locale);

}  // namespace korvessa
