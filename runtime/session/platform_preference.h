// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace korvessa {

// Which window system to ask Qt for, as a value of QT_QPA_PLATFORM, where
// Qt's own choice would leave the program's message boxes less modal than
// the desktop's own: on GNOME and on KDE (XDG_CURRENT_DESKTOP names either,
// alone or after another name, as "ubuntu:GNOME"), where the session offers
// both an X display (DISPLAY) and a Wayland display (WAYLAND_DISPLAY) and
// nothing was asked for (neither -platform nor QT_QPA_PLATFORM), it is X,
// then Wayland should X fail to start: "xcb;wayland". Everywhere else, and
// wherever a platform was asked for, it is an empty text: Qt chooses.
// Takes the four values, null or empty where unset.
[[nodiscard]] std::string PreferredPlatform(const char* askedPlatform, const char* display,
                                            const char* waylandDisplay, const char* currentDesktop);

}  // namespace korvessa
