// SPDX-License-Identifier: MIT
#include "application.h"

#include <QApplication>
#include <QString>
#include <QtGlobal>

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Asked for a session bus that neither DBUS_SESSION_BUS_ADDRESS names nor
// $XDG_RUNTIME_DIR/bus offers, libdbus runs "dbus-launch --autolaunch",
// which writes ~/.dbus/session-bus/ and leaves a bus running until the X
// server ends; Qt's accessibility bridge asks for the bus on its first
// update. libdbus knows no address of the kind "disabled:", so with it every
// connection fails at once ("Unknown address type") and the bridge stays
// off, as with no bus at all.
//
// Without XDG_RUNTIME_DIR, creating the application object, Qt looks for
// $XDG_RUNTIME_DIR/flatpak-info to tell whether it runs in a Flatpak sandbox
// and first makes $TMPDIR/runtime-<user> to look in. While the object is
// created, TMPDIR names a place inside which no folder can be made, and Qt's
// two warnings about that folder are dropped; then TMPDIR is as it was.
//
// The program starts no other program, so nothing else sees these values.

namespace korvessa {
namespace {

// A device, so no folder can be made inside it on any machine.
constexpr char kNoTempFolder[] = "/dev/null";

QtMessageHandler g_passOn = nullptr;

// Qt says it defaults to the folder inside kNoTempFolder, then that it cannot
// make it; neither is news for a session without a runtime folder.
void DropNoTempFolderWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.contains(QLatin1String(kNoTempFolder) + QLatin1String("/runtime-")))
        g_passOn(type, context, message);
}

// For its lifetime, Qt's temporary folder is kNoTempFolder and its warnings
// about a runtime folder there are dropped; afterwards both are as before.
class NoTempFolder {
public:
    NoTempFolder()
    {
        if (const char* value = std::getenv("TMPDIR"))
            saved_ = value;
        setenv("TMPDIR", kNoTempFolder, 1);
        g_passOn = qInstallMessageHandler(DropNoTempFolderWarnings);
    }
    ~NoTempFolder()
    {
        qInstallMessageHandler(g_passOn);
        if (saved_)
            setenv("TMPDIR", saved_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    NoTempFolder(const NoTempFolder&) = delete;
    NoTempFolder& operator=(const NoTempFolder&) = delete;

private:
    std::optional<std::string> saved_;
};

bool IsSetAndNotEmpty(const char* value)
{
    return value != nullptr && *value != '\0';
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

std::unique_ptr<QApplication> CreateApplication(int& argc, char** argv)
{
    if (!SessionBusConfigured(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR")))
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);

    // Qt, like the XDG base directory rules, takes an empty value as unset.
    if (IsSetAndNotEmpty(std::getenv("XDG_RUNTIME_DIR")))
        return std::make_unique<QApplication>(argc, argv);
    const NoTempFolder noTempFolder;
    return std::make_unique<QApplication>(argc, argv);
}

}  // namespace korvessa
