// SPDX-License-Identifier: MIT
#pragma once

// The toolkit's own texts (a message box's button, a text box's menu) in the
// program's language. The program's own texts are not translated here.

class QLocale;

namespace korvessa {

// Makes the toolkit's own texts follow the locale: a message box's button, a
// text box's context menu. Loads Qt's translation of its base module from
// the system's translations folder; a locale without one keeps Qt's English
// texts. The program's own texts are not translated. Needs the application
// object; call it once.
void InstallToolkitTranslations(const QLocale& locale);

}  // namespace korvessa
