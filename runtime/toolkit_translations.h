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

// Installs them for the default locale unless they are installed already:
// called where a toolkit text is about to show, and once the window has
// shown, so that loading them (the translation file, mapped into memory) is
// no part of the window's first frame.
void EnsureToolkitTranslations();

}  // namespace korvessa
