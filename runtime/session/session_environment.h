// SPDX-License-Identifier: MIT
#pragma once

#include "asked.h"

#include <chrono>
#include <string>

namespace korvessa {

// What the program sets in its own environment, all of it here and once,
// before Qt starts a thread: getenv on another thread races with any
// setenv. The program starts no other program, so nothing else sees these
// values.
//
// libdbus launches a session bus where none is named, and waits for ever on
// one that takes the connection and never answers: with a full backlog, or
// silent after the handshake. Qt's accessibility bridge asks for the bus as
// the window is made. So a session with no bus gets none launched, and a bus
// that does not answer within kBusAnswer is turned off for the process: it
// costs the screen reader, not the window.
//
// GNOME starts ibus itself and names no input method for Qt, whose X
// platform then takes its compose input context, which knows no pinyin:
// where ibus runs and nothing asks for an input method, the program asks for
// ibus. And Qt's GTK3 theme, which Qt loads on GNOME, starts GTK, whose own
// accessibility bridge would list an empty application beside Qt's: it is
// kept off.

// Time a bus, which runs on this machine, has to answer.
inline constexpr std::chrono::seconds kBusAnswer{2};

// Sets the environment; returns why the screen reader cannot be reached,
// for one line, or "" where nothing stands in its way.
[[nodiscard]] std::string SetSessionEnvironment(const Asked& asked);

// Whether libdbus reaches a session bus without launching one: any address
// that is not empty, even one where nothing answers; otherwise a socket owned
// by this user at RUNTIME_DIR/bus, not a link to one.
[[nodiscard]] bool SessionBusConfigured(const std::string& busAddress, const std::string& runtimeDir);

}  // namespace korvessa
