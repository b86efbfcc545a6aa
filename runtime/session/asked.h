// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvessa {

// What the command line and the environment ask of the start, read once and
// as Qt 6.4 reads them: the platforms Qt will try, in the order it tries
// them, with the display each connects to, and where the buses are. Plain
// functions over plain values; nothing here touches the process or Qt.

// The environment variables the start reads, as given: null where unset.
struct StartEnvironment {
    const char* platform = nullptr;          // QT_QPA_PLATFORM
    const char* display = nullptr;           // DISPLAY
    const char* waylandDisplay = nullptr;    // WAYLAND_DISPLAY
    const char* sessionType = nullptr;       // XDG_SESSION_TYPE
    const char* currentDesktop = nullptr;    // XDG_CURRENT_DESKTOP
    const char* runtimeDir = nullptr;        // XDG_RUNTIME_DIR
    const char* sessionBus = nullptr;        // DBUS_SESSION_BUS_ADDRESS
    const char* accessibilityBus = nullptr;  // AT_SPI_BUS_ADDRESS
    const char* fatalWarnings = nullptr;     // QT_FATAL_WARNINGS
    const char* inputMethod = nullptr;       // QT_IM_MODULE
    const char* ibusAddressFile = nullptr;   // IBUS_ADDRESS_FILE
    const char* configHome = nullptr;        // XDG_CONFIG_HOME
    const char* home = nullptr;              // HOME
    std::string machineId;                   // as libdbus reads it, for ibus
};

// The process's own environment, and the machine's id.
[[nodiscard]] StartEnvironment ReadStartEnvironment();

// The first few kilobytes of a small file, such as the machine's id; "" where
// it cannot be read.
[[nodiscard]] std::string FileText(const std::string& path);

enum class WindowSystem { X, Wayland, Other };

// One platform Qt may start, as it is to be given to Qt ("xcb",
// "wayland-egl", "offscreen:size=800x600"), with the display it connects to
// for X and Wayland: for X "" where none is named.
struct Platform {
    WindowSystem system = WindowSystem::Other;
    std::string request;
    std::string display;
    bool operator==(const Platform&) const = default;
};

struct Asked {
    std::vector<Platform> platforms;  // in the order Qt tries them
    std::string runtimeDir;
    std::string sessionBus;        // "" where none is named
    std::string accessibilityBus;  // "" where none is named
    bool fatalWarnings = false;    // Qt is to abort at its first warning
    bool inputMethodAsked = false; // QT_IM_MODULE is set, even to nothing
    // Where ibus leaves its address for the session, as Qt's ibus plugin
    // looks for it: IBUS_ADDRESS_FILE, else CONFIG/ibus/bus/MACHINE-HOST-N,
    // N the Wayland display's name where one is named, else the X
    // display's number.
    std::string ibusAddressFile;
};

// The value Qt takes for an option of its own on the command line, with one
// dash or two ("-platform offscreen", "--display :1"): the last one given.
// Qt takes the word after the option as its value, whatever it is; an
// option with no word after it is ignored. Qt reads the options of
// QGuiApplication (platform, platformtheme, ...) first and takes them out;
// the X platform reads "display" from what is left.
[[nodiscard]] std::string QtOption(int argc, const char* const* argv, std::string_view name);

// The platforms Qt tries, in turn, for a request such as "wayland;xcb" (the
// last -platform, else QT_QPA_PLATFORM; "" where neither is given), with the
// X display the command line names ("" where it names none). With no
// request, Qt 6.4 tries Wayland first where WAYLAND_DISPLAY is set or
// XDG_SESSION_TYPE is "wayland", then X; on GNOME and KDE, where both
// displays are named, the program asks for X first (asked.cpp says why).
// A request that names nothing, such as ";", is one platform of another kind.
[[nodiscard]] std::vector<Platform> PlatformsTried(std::string_view request, const StartEnvironment& environment,
                                                   std::string_view xDisplay);

// Everything above together.
[[nodiscard]] Asked WhatWasAsked(int argc, const char* const* argv, const StartEnvironment& environment);

}  // namespace korvessa
