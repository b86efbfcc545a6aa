// SPDX-License-Identifier: MIT
#include "platform_preference.h"

#include <algorithm>
#include <string_view>

// Qt 6.4's Wayland client tells the compositor nothing of a dialog: a
// message box is a plain window beside its own, with minimise and maximise
// buttons drawn by Qt, and a box minimised there leaves its window blocked
// and looking alive. Nor can it tell a screen reader or an input method
// where anything is on the screen. Through Xwayland the same program is a
// modal dialog that GNOME's and KDE's window managers keep over its window.
// Both desktops offer Xwayland beside Wayland in every session, as Qt 5 took
// for granted on GNOME. A compositor with no Xwayland (weston, cage) offers
// one display only, and the program stays on Wayland.

namespace korvessa {
namespace {

bool IsSet(const char* value)
{
    return value != nullptr && *value != '\0';
}

bool SameLetters(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

// Whether the colon-separated list names GNOME or KDE, in any case.
bool OnGnomeOrKde(std::string_view desktops)
{
    while (!desktops.empty()) {
        const std::size_t end = desktops.find(':');
        const std::string_view name = desktops.substr(0, end);
        if (SameLetters(name, "GNOME") || SameLetters(name, "KDE"))
            return true;
        desktops = end == std::string_view::npos ? std::string_view() : desktops.substr(end + 1);
    }
    return false;
}

}  // namespace

std::string PreferredPlatform(const char* askedPlatform, const char* display, const char* waylandDisplay,
                              const char* currentDesktop)
{
    if (IsSet(askedPlatform) || !IsSet(display) || !IsSet(waylandDisplay) || !IsSet(currentDesktop))
        return {};
    return OnGnomeOrKde(currentDesktop) ? "xcb;wayland" : "";
}

}  // namespace korvessa
