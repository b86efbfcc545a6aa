// SPDX-License-Identifier: MIT
#pragma once

class QObject;

namespace korvessa {

// Has the toolkit's compose input method, the one Qt uses on X where no
// other input method is named, load the locale's compose table the first
// time a widget that takes text gets the focus, as soon as the program is
// idle after that. Qt itself compiles the table, a file of several hundred
// kilobytes, on the first key pressed into such a widget, which made that
// keystroke's answer late by several milliseconds. Sends no key to any
// widget and changes no focus. Does nothing where another input method, or
// none, is in use. Needs the application object.
//
// Returns what waits for that focus, which is destroyed once the table is
// loaded, or null where there is nothing to load.
QObject* LoadComposeTableOnFirstTextFocus();

}  // namespace korvessa
