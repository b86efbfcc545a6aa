// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

class QApplication;

namespace korvessa {

// Creates the application object so that a session without a D-Bus session
// bus or a usable runtime folder (a kiosk started from a service, a remote X
// session, a script) gets no bus launched and no folder made, while a
// desktop session, which has both, gets exactly what Qt alone would do.
// Where there is no session bus, DBUS_SESSION_BUS_ADDRESS is "disabled:"
// for the rest of the process, so that every connection to one fails at once.
// Where Qt cannot start the platform, or starts it without a screen, the
// process ends with the one line of refusal.h, naming what was asked for.
[[nodiscard]] std::unique_ptr<QApplication> CreateApplication(int& argc, char** argv);

// Whether libdbus reaches a session bus without launching one: any address
// in DBUS_SESSION_BUS_ADDRESS that is not empty, even one where nothing
// answers; otherwise a socket owned by this user at $XDG_RUNTIME_DIR/bus, not
// a link to one. Takes the two variables' values, null where unset.
[[nodiscard]] bool SessionBusConfigured(const char* busAddress, const char* runtimeDir);

}  // namespace korvessa
