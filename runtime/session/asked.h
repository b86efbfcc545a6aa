// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace korvessa {

// What the command line and the environment ask of the start, read once and
// as Qt itself reads them, so that the checks before Qt starts judge the
// platform and the displays Qt is about to use. Plain functions over plain
// values; nothing here touches the process or Qt.

// The environment variables the start reads, as given: null where unset.
struct StartEnvironment {
    const char* platform = nullptr;          // QT_QPA_PLATFORM
    const char* display = nullptr;           // DISPLAY
    const char* waylandDisplay = nullptr;    // WAYLAND_DISPLAY
    const char* sessionType = nullptr;       // XDG_SESSION_TYPE
    const char* runtimeDir = nullptr;        // XDG_RUNTIME_DIR
    const char* sessionBus = nullptr;        // DBUS_SESSION_BUS_ADDRESS
    const char* accessibilityBus = nullptr;  // AT_SPI_BUS_ADDRESS
    const char* fatalWarnings = nullptr;     // QT_FATAL_WARNINGS
    const char* currentDesktop = nullptr;    // XDG_CURRENT_DESKTOP
};

// The process's own environment, read once, before any thread is started.
[[nodiscard]] StartEnvironment ReadStartEnvironment();

// The window systems that a platform request names.
struct WindowSystems {
    bool x11 = false;
    bool wayland = false;
    bool other = false;  // a platform of another kind, which Qt alone can judge
};

struct Asked {
    // The request as given, "" for Qt's default; where nothing was asked,
    // the program's own preference (platform_preference.h), if it has one.
    std::string platform;
    bool preferred = false;  // the platform is the program's preference, for Qt to be given
    WindowSystems systems;
    std::string x;        // the X display to use, "" where none is named
    std::string wayland;  // the Wayland display to use, "" where none is named
    bool waylandFirst = false;  // Qt tries Wayland before X
    std::string runtimeDir;
    std::string sessionBus;
    std::string accessibilityBus;
    bool fatalWarnings = false;  // Qt is to abort at its first warning
};

// The value Qt takes for an option of its own on the command line, with one
// dash or two ("-platform offscreen", "--display :1"): the last one given,
// as each overwrites the one before. Qt takes the word after the option as
// its value, whatever it is; an option with no word after it is ignored.
// Qt reads the options of QGuiApplication (platform, platformtheme, ...)
// first and takes them out; the X platform reads "display" from what is left.
[[nodiscard]] std::string QtOption(int argc, const char* const* argv, std::string_view name);

// Qt tries each name of a list such as "wayland;xcb" in turn, in any case;
// options follow a name after a colon. An empty request means Qt's default,
// X or Wayland. A request that names nothing, such as ";", counts as another
// kind.
[[nodiscard]] WindowSystems Requested(std::string_view request);

// Whether Qt tries a Wayland display before an X one: the first name of the
// request, or without one, a session whose XDG_SESSION_TYPE is "wayland".
[[nodiscard]] bool WaylandFirst(std::string_view request, std::string_view sessionType);

// Everything above together; an empty value counts as unset, as Qt and
// libdbus take it.
[[nodiscard]] Asked WhatWasAsked(int argc, const char* const* argv, const StartEnvironment& environment);

}  // namespace korvessa
