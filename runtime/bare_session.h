// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

class QApplication;

namespace korvessa {

// Creates the application object so that a session without a D-Bus session
// bus or a runtime folder (a kiosk started from a service, a remote X
// session, a script) gets nothing started and nothing written; a desktop
// session, which has both, gets exactly what Qt alone would do.
//
// No session bus: asked for one that neither DBUS_SESSION_BUS_ADDRESS names
// nor $XDG_RUNTIME_DIR/bus offers, libdbus runs "dbus-launch --autolaunch",
// which writes ~/.dbus/session-bus/ and leaves a bus running until the X
// server ends. Qt's accessibility bridge asks for the bus on the first
// update. Here DBUS_SESSION_BUS_ADDRESS is set to "disabled:", for the rest
// of the process: libdbus knows no address of that kind, so every connection
// fails at once ("Unknown address type"), and the bridge stays off, as with
// no bus at all (it finds the accessibility bus only through the session
// bus).
//
// No runtime folder: creating the application object, Qt looks for
// $XDG_RUNTIME_DIR/flatpak-info to tell whether it runs in a Flatpak sandbox
// (which always sets XDG_RUNTIME_DIR), and with XDG_RUNTIME_DIR unset first
// makes $TMPDIR/runtime-<user> to look in. While the object is created,
// TMPDIR is "/dev/null", inside which no folder can be made, and Qt's two
// warnings about that folder are dropped; then TMPDIR is as it was.
//
// The program starts no other program, so nothing else sees these values.
[[nodiscard]] std::unique_ptr<QApplication> CreateApplication(int& argc, char** argv);

// Whether libdbus reaches a session bus without launching one: the address
// in DBUS_SESSION_BUS_ADDRESS, any that is set and not empty, even one where
// nothing answers; otherwise a socket owned by this user at
// $XDG_RUNTIME_DIR/bus, not a link to one. Takes the two variables' values,
// null where unset.
[[nodiscard]] bool SessionBusConfigured(const char* busAddress, const char* runtimeDir);

}  // namespace korvessa
