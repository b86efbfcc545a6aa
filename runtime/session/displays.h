// SPDX-License-Identifier: MIT
#pragma once

#include "asked.h"
#include "socket_probe.h"

#include <chrono>
#include <string>
#include <vector>

namespace korvessa {

// Which platform Qt is to start, decided before Qt touches any display: the
// first of those Qt would try (asked.h) whose display answers and can show
// the window. Qt itself, given a display that cannot, aborts with a core
// dump, crashes or waits for ever. A display that cannot is taken off the
// list, so the start falls back to the next one; a platform of another kind,
// which only Qt can judge, goes to Qt with the rest of the list.
//
// An X display can show the window where it answers, lets the program in,
// has the screen its name asks for (":0.1" asks for screen 1) and that
// screen shows true colour at 15 bits a pixel or more. A Wayland display can
// where it answers a request.

// Time a display has to answer: it runs on this machine, or one near by.
inline constexpr std::chrono::seconds kDisplayAnswer{3};

struct PlatformChoice {
    std::string request;  // for Qt's -platform; "" where none can show the window
    std::string problem;  // then why, as the end of the line (refusal.h)
    Platform platform;    // the one chosen, the first of the request
};

[[nodiscard]] PlatformChoice ChoosePlatform(const std::vector<Platform>& platforms, const std::string& runtimeDir);

// Asks the platform's display again, on a fresh connection, until the
// moment: for the guard, while Qt works with it. Gone for another kind.
[[nodiscard]] Answer AskDisplay(const Platform& platform, const std::string& runtimeDir, Clock::time_point until);

// "the X display ":5"", for the lines; for another kind, the platform as asked.
[[nodiscard]] std::string Named(const Platform& platform);

}  // namespace korvessa
