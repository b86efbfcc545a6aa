// SPDX-License-Identifier: MIT
#include "session_environment.h"

#include "bus_probe.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

// Asked for a session bus that neither DBUS_SESSION_BUS_ADDRESS names nor
// $XDG_RUNTIME_DIR/bus offers, libdbus runs "dbus-launch --autolaunch",
// which writes ~/.dbus/session-bus/ and leaves a bus running until the X
// server ends; Qt's accessibility bridge asks for the bus on its first
// update. libdbus knows no address of the kind "disabled:", so with it every
// connection fails at once ("Unknown address type") and the bridge stays
// off, as with no bus at all. A bus that takes the connection and never
// answers is turned off the same way: Qt would wait for it, while the form
// is made, for ever.
//
// Without a runtime folder it may use, creating the application object, Qt
// looks for $XDG_RUNTIME_DIR/flatpak-info to tell whether it runs in a
// Flatpak sandbox: it makes the folder XDG_RUNTIME_DIR names where that is
// missing, and in place of an unset or unusable one (a file, another user's
// folder, one open to others) it makes $TMPDIR/runtime-<user> to look in. So
// a missing folder goes unnamed, and TMPDIR names a place inside which no
// folder can be made; nothing else of the program's uses a temporary file.
// Where Qt is to abort at its first warning, it aborts before it makes the
// folder, and the warning that says so is the true line.

namespace korvessa {
namespace {

// A device, so no folder can be made inside it on any machine.
constexpr char kNoTempFolder[] = "/dev/null";

bool IsSetAndNotEmpty(const char* value)
{
    return value != nullptr && *value != '\0';
}

// Qt's own test of a runtime folder: a folder, not a link to one, of this
// user's, that no one else may use. Qt, like the XDG base directory rules,
// takes an empty value as unset.
bool RuntimeFolderUsable(const std::string& path)
{
    struct stat status {};
    return !path.empty() && lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == geteuid() && (status.st_mode & 0777) == 0700;
}

bool Missing(const std::string& path)
{
    struct stat status {};
    return !path.empty() && lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

std::string Quoted(const std::string& text)
{
    return '"' + text + '"';
}

std::string Silence(const std::string& which, const std::string& address)
{
    return "the screen reader cannot be reached: " + which + ' ' + Quoted(address) + " did not answer within " +
           std::to_string(kBusAnswer.count()) + " s";
}

}  // namespace

bool SessionBusConfigured(const char* busAddress, const char* runtimeDir)
{
    // libdbus's own order and tests: it takes the variable as it is, and the
    // socket only after lstat, owner and type agree.
    if (IsSetAndNotEmpty(busAddress))
        return true;
    if (runtimeDir == nullptr)
        return false;
    const std::string socket = std::string(runtimeDir) + "/bus";
    struct stat status {};
    return lstat(socket.c_str(), &status) == 0 && status.st_uid == getuid() && S_ISSOCK(status.st_mode);
}

namespace {

// The buses: none launched, none waited on for ever.
void SetBuses(const Asked& asked, SessionEnvironment& session)
{
    const char* runtimeDir = asked.runtimeDir.empty() ? nullptr : asked.runtimeDir.c_str();
    const char* busAddress = asked.sessionBus.empty() ? nullptr : asked.sessionBus.c_str();
    if (!SessionBusConfigured(busAddress, runtimeDir)) {
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    } else {
        const std::string address = busAddress != nullptr ? asked.sessionBus : "unix:path=" + asked.runtimeDir + "/bus";
        if (BusSilent(address)) {
            session.screenReaderProblem = Silence("the session bus", address);
            setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
            unsetenv("AT_SPI_BUS_ADDRESS");
            return;
        }
    }
    // Qt takes this address as it is, with or without a session bus.
    if (!asked.accessibilityBus.empty() && BusSilent(asked.accessibilityBus)) {
        session.screenReaderProblem = Silence("the accessibility bus", asked.accessibilityBus);
        setenv("AT_SPI_BUS_ADDRESS", "disabled:", 1);
    }
}

// The runtime folder: none made.
void SetRuntimeFolder(const Asked& asked, SessionEnvironment& session)
{
    if (RuntimeFolderUsable(asked.runtimeDir))
        return;
    if (Missing(asked.runtimeDir))
        unsetenv("XDG_RUNTIME_DIR");
    if (!asked.fatalWarnings) {
        setenv("TMPDIR", kNoTempFolder, 1);
        session.runtimeWarningsMark = std::string(kNoTempFolder) + "/runtime-";
    }
}

}  // namespace

SessionEnvironment SetSessionEnvironment(const Asked& asked)
{
    SessionEnvironment session;
    SetBuses(asked, session);
    SetRuntimeFolder(asked, session);
    return session;
}

}  // namespace korvessa
