// SPDX-License-Identifier: MIT
#include "asked.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

// Why X first on GNOME and KDE: Qt 6.4's Wayland client tells the compositor
// nothing of a dialog, so a message box is a plain window beside its own,
// with minimise and maximise buttons, and a box minimised there leaves its
// window blocked and looking alive; nor can it tell a screen reader or an
// input method where anything is on the screen. Through Xwayland, which both
// desktops run beside Wayland in every session, the same box is a modal
// dialog kept over its window. A compositor with no Xwayland (weston, cage)
// names one display only, and the program stays on Wayland.

namespace korvessa {
namespace {

std::string Value(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return lower;
}

// The words of a list such as "ubuntu:GNOME", split at the separator, empty
// ones left out.
std::vector<std::string_view> Words(std::string_view list, char separator)
{
    std::vector<std::string_view> words;
    while (!list.empty()) {
        const std::size_t end = std::min(list.find(separator), list.size());
        if (end > 0)
            words.push_back(list.substr(0, end));
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return words;
}

bool OnGnomeOrKde(const char* currentDesktop)
{
    const std::string desktops = Value(currentDesktop);
    return std::ranges::any_of(Words(desktops, ':'), [](std::string_view name) {
        const std::string lower = Lower(name);
        return lower == "gnome" || lower == "kde";
    });
}

bool NonEmpty(const char* value)
{
    return value != nullptr && *value != '\0';
}

// QGuiApplication's options that take a value, as Qt 6.4 reads them.
constexpr std::array<std::string_view, 7> kGuiOptionsWithValue = {
    "-platformpluginpath", "-platform", "-platformtheme", "-qwindowgeometry", "-qwindowtitle", "-qwindowicon", "-plugin"};

bool IsGuiOptionWithValue(std::string_view word)
{
    return std::ranges::find(kGuiOptionsWithValue, word) != kGuiOptionsWithValue.end();
}

// libdbus's reading, which Qt's ibus plugin takes: the first line of the
// first file there is.
std::string MachineId()
{
    for (const char* path : {"/var/lib/dbus/machine-id", "/etc/machine-id"}) {
        const std::string text = FileText(path);
        if (const std::string id = text.substr(0, text.find('\n')); !id.empty())
            return id;
    }
    return {};
}

// Qt 6.4's ibus plugin's own reading of the session's displays.
std::string IbusAddressFile(const StartEnvironment& environment)
{
    if (environment.ibusAddressFile != nullptr)
        return environment.ibusAddressFile;
    std::string host = "unix";
    std::string number = "0";
    if (environment.waylandDisplay != nullptr) {
        number = environment.waylandDisplay;
    } else {
        const std::string display = Value(environment.display);
        const std::size_t colon = display.find(':');
        if (colon != std::string::npos && colon > 0)
            host = display.substr(0, colon);
        const std::size_t start = colon == std::string::npos ? 0 : colon + 1;
        number = display.substr(start, display.find('.', start) - start);
    }
    std::string config = Value(environment.configHome);
    if (!config.starts_with('/'))
        config = Value(environment.home) + "/.config";
    return config + "/ibus/bus/" + environment.machineId + '-' + host + '-' + number;
}

}  // namespace

std::string FileText(const std::string& path)
{
    // Plain read(2): the standard streams would set up their locales for it.
    char text[4096];
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd >= 0 ? read(fd, text, sizeof(text)) : -1;
    if (fd >= 0)
        close(fd);
    return got > 0 ? std::string(text, static_cast<std::size_t>(got)) : std::string();
}

StartEnvironment ReadStartEnvironment()
{
    return {
        .platform = std::getenv("QT_QPA_PLATFORM"),
        .display = std::getenv("DISPLAY"),
        .waylandDisplay = std::getenv("WAYLAND_DISPLAY"),
        .sessionType = std::getenv("XDG_SESSION_TYPE"),
        .currentDesktop = std::getenv("XDG_CURRENT_DESKTOP"),
        .runtimeDir = std::getenv("XDG_RUNTIME_DIR"),
        .sessionBus = std::getenv("DBUS_SESSION_BUS_ADDRESS"),
        .accessibilityBus = std::getenv("AT_SPI_BUS_ADDRESS"),
        .fatalWarnings = std::getenv("QT_FATAL_WARNINGS"),
        .inputMethod = std::getenv("QT_IM_MODULE"),
        .ibusAddressFile = std::getenv("IBUS_ADDRESS_FILE"),
        .configHome = std::getenv("XDG_CONFIG_HOME"),
        .home = std::getenv("HOME"),
        .machineId = MachineId(),
    };
}

std::string QtOption(int argc, const char* const* argv, std::string_view name)
{
    std::string option = "-";
    option += name;
    const bool guiOption = IsGuiOptionWithValue(option);
    std::string value;
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view word = argv[i] != nullptr ? argv[i] : "";
        if (word.starts_with("--"))
            word.remove_prefix(1);
        if (!word.starts_with('-'))
            continue;
        if (word == option)
            value = argv[++i];
        else if (IsGuiOptionWithValue(word) || (!guiOption && word == "-name"))
            ++i;  // its value is no option, even where it starts with a dash
    }
    return value;
}

std::vector<Platform> PlatformsTried(std::string_view request, const StartEnvironment& environment,
                                     std::string_view xDisplay)
{
    std::string list(request);
    if (list.empty()) {
        // Qt 6.4 counts a variable that is set, even to nothing.
        const bool wayland = environment.waylandDisplay != nullptr || Value(environment.sessionType) == "wayland";
        list = wayland ? "wayland;xcb" : "xcb";
        if (NonEmpty(environment.display) && NonEmpty(environment.waylandDisplay) &&
            OnGnomeOrKde(environment.currentDesktop))
            list = "xcb;wayland";
    }
    std::vector<Platform> platforms;
    for (const std::string_view entry : Words(list, ';')) {
        const std::vector<std::string_view> parts = Words(entry, ':');
        if (parts.empty())
            continue;
        const std::string name = Lower(parts.front());
        if (name == "xcb") {
            platforms.push_back({WindowSystem::X, std::string(entry),
                                 xDisplay.empty() ? Value(environment.display) : std::string(xDisplay)});
        } else if (name.starts_with("wayland")) {
            // libwayland-client's own default, where no name is given
            const char* display = environment.waylandDisplay != nullptr ? environment.waylandDisplay : "wayland-0";
            platforms.push_back({WindowSystem::Wayland, std::string(entry), display});
        } else {
            platforms.push_back({WindowSystem::Other, std::string(entry), ""});
        }
    }
    if (platforms.empty())
        platforms.push_back({WindowSystem::Other, list, ""});
    return platforms;
}

Asked WhatWasAsked(int argc, const char* const* argv, const StartEnvironment& environment)
{
    std::string request = QtOption(argc, argv, "platform");
    if (request.empty())
        request = Value(environment.platform);
    return {
        .platforms = PlatformsTried(request, environment, QtOption(argc, argv, "display")),
        .runtimeDir = Value(environment.runtimeDir),
        .sessionBus = Value(environment.sessionBus),
        .accessibilityBus = Value(environment.accessibilityBus),
        // Qt 6.4 reads the variable as a count of warnings, any other text as 1.
        .fatalWarnings = NonEmpty(environment.fatalWarnings),
        .inputMethodAsked = environment.inputMethod != nullptr,
        .ibusAddressFile = IbusAddressFile(environment),
    };
}

}  // namespace korvessa
