// SPDX-License-Identifier: MIT
#include "asked.h"

#include "platform_preference.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>

namespace korvessa {
namespace {

std::string Value(const char* text)
{
    return text != nullptr ? std::string(text) : std::string();
}

// A command-line word without the second dash of "--name".
std::string_view OneDash(std::string_view word)
{
    if (word.starts_with("--"))
        word.remove_prefix(1);
    return word;
}

// QGuiApplication's options that take a value, as Qt 6.4 reads them.
constexpr std::array<std::string_view, 7> kGuiOptionsWithValue = {
    "-platformpluginpath", "-platform", "-platformtheme", "-qwindowgeometry", "-qwindowtitle", "-qwindowicon", "-plugin"};

bool IsGuiOptionWithValue(std::string_view word)
{
    return std::find(kGuiOptionsWithValue.begin(), kGuiOptionsWithValue.end(), word) != kGuiOptionsWithValue.end();
}

}  // namespace

bool WaylandFirst(std::string_view request, std::string_view sessionType)
{
    // Without a request, Qt 6.4 takes X unless the session says Wayland.
    if (request.empty())
        return sessionType == "wayland";
    const std::size_t end = request.find(';');
    return Requested(request.substr(0, end)).wayland;
}

StartEnvironment ReadStartEnvironment()
{
    return {
        .platform = std::getenv("QT_QPA_PLATFORM"),
        .display = std::getenv("DISPLAY"),
        .waylandDisplay = std::getenv("WAYLAND_DISPLAY"),
        .sessionType = std::getenv("XDG_SESSION_TYPE"),
        .runtimeDir = std::getenv("XDG_RUNTIME_DIR"),
        .sessionBus = std::getenv("DBUS_SESSION_BUS_ADDRESS"),
        .accessibilityBus = std::getenv("AT_SPI_BUS_ADDRESS"),
        .fatalWarnings = std::getenv("QT_FATAL_WARNINGS"),
        .currentDesktop = std::getenv("XDG_CURRENT_DESKTOP"),
    };
}

std::string QtOption(int argc, const char* const* argv, std::string_view name)
{
    const std::string option = std::string("-").append(name);
    const bool guiOption = IsGuiOptionWithValue(option);
    std::string value;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = OneDash(argv[i] != nullptr ? argv[i] : "");
        if (!word.starts_with('-') || i + 1 >= argc)
            continue;
        if (word == option) {
            value = argv[++i];
        } else if (IsGuiOptionWithValue(word)) {
            // Its value is no option, even where it starts with a dash.
            ++i;
        } else if (!guiOption && word == "-name") {
            ++i;
        }
    }
    return value;
}

WindowSystems Requested(std::string_view request)
{
    if (request.empty())
        return {.x11 = true, .wayland = true};
    WindowSystems systems;
    bool named = false;
    while (!request.empty()) {
        const std::size_t end = request.find(';');
        std::string name(request.substr(0, end));
        name.resize(std::min(name.size(), name.find(':')));
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "xcb")
            systems.x11 = true;
        else if (name.starts_with("wayland"))
            systems.wayland = true;
        else if (!name.empty())
            systems.other = true;
        named = named || !name.empty();
        request = end == std::string_view::npos ? std::string_view() : request.substr(end + 1);
    }
    systems.other = systems.other || !named;
    return systems;
}

Asked WhatWasAsked(int argc, const char* const* argv, const StartEnvironment& environment)
{
    Asked asked;
    asked.platform = QtOption(argc, argv, "platform");
    if (asked.platform.empty())
        asked.platform = Value(environment.platform);
    if (std::string preferred = PreferredPlatform(asked.platform.c_str(), environment.display,
                                                  environment.waylandDisplay, environment.currentDesktop);
        !preferred.empty()) {
        asked.platform = std::move(preferred);
        asked.preferred = true;
    }
    asked.systems = Requested(asked.platform);
    if (asked.systems.x11) {
        asked.x = QtOption(argc, argv, "display");
        if (asked.x.empty())
            asked.x = Value(environment.display);
    }
    if (asked.systems.wayland)
        asked.wayland = Value(environment.waylandDisplay);
    asked.waylandFirst = WaylandFirst(asked.platform, Value(environment.sessionType));
    asked.runtimeDir = Value(environment.runtimeDir);
    asked.sessionBus = Value(environment.sessionBus);
    asked.accessibilityBus = Value(environment.accessibilityBus);
    // Qt 6.4 reads the variable as a count of warnings, any other text as 1.
    asked.fatalWarnings = !Value(environment.fatalWarnings).empty();
    return asked;
}

}  // namespace korvessa
