// SPDX-License-Identifier: MIT
#pragma once

#include "asked.h"

#include <string>

namespace korvessa {

// What the program sets in its own environment, all of it here and once,
// before any thread is started: getenv on another thread races with any
// setenv. The program starts no other program, so nothing else sees these
// values.
//
// A session without a D-Bus session bus or a usable runtime folder (a kiosk
// started from a service, a remote X session, a script) gets no bus
// launched and no folder made, while a desktop session, which has both,
// gets exactly what Qt alone would do. A bus that takes the connection and
// never answers costs the screen reader, not the window.
struct SessionEnvironment {
    // Text in the warnings Qt gives about a runtime folder it can no longer
    // make, which are no news in such a session; empty where none are due.
    std::string runtimeWarningsMark;
    // Why the screen reader cannot be reached, for one line on stderr;
    // empty where nothing stands in its way.
    std::string screenReaderProblem;
};
[[nodiscard]] SessionEnvironment SetSessionEnvironment(const Asked& asked);

// Whether libdbus reaches a session bus without launching one: any address
// in DBUS_SESSION_BUS_ADDRESS that is not empty, even one where nothing
// answers; otherwise a socket owned by this user at $XDG_RUNTIME_DIR/bus, not
// a link to one. Takes the two variables' values, null where unset.
[[nodiscard]] bool SessionBusConfigured(const char* busAddress, const char* runtimeDir);

}  // namespace korvessa
