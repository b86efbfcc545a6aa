// SPDX-License-Identifier: MIT
#include "application.h"

#include "display_check.h"
#include "refusal.h"

#include <QApplication>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

#include <cerrno>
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
// Without a runtime folder it may use, creating the application object, Qt
// looks for $XDG_RUNTIME_DIR/flatpak-info to tell whether it runs in a
// Flatpak sandbox: it makes the folder XDG_RUNTIME_DIR names where that is
// missing, and in place of an unset or unusable one (a file, another user's
// folder, one open to others) it makes $TMPDIR/runtime-<user> to
// look in. While the object is created, a missing folder goes unnamed, TMPDIR
// names a place inside which no folder can be made, and Qt's two warnings
// about that folder are dropped; then both are as they were.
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

// For its lifetime, the variable has the value given, or none for null;
// afterwards it is as before.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name)
    {
        if (const char* before = std::getenv(name))
            saved_ = before;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// For its lifetime, Qt's temporary folder is kNoTempFolder and its warnings
// about a runtime folder there are dropped; afterwards both are as before.
class NoTempFolder {
public:
    NoTempFolder() : tempDir_("TMPDIR", kNoTempFolder) { g_passOn = qInstallMessageHandler(DropNoTempFolderWarnings); }
    ~NoTempFolder() { qInstallMessageHandler(g_passOn); }
    NoTempFolder(const NoTempFolder&) = delete;
    NoTempFolder& operator=(const NoTempFolder&) = delete;

private:
    ScopedVariable tempDir_;
};

bool IsSetAndNotEmpty(const char* value)
{
    return value != nullptr && *value != '\0';
}

// Qt's own test of a runtime folder: a folder, not a link to one, of this
// user's, that no one else may use. Qt, like the XDG base directory rules,
// takes an empty value as unset.
bool RuntimeFolderUsable(const char* path)
{
    struct stat status {};
    return IsSetAndNotEmpty(path) && lstat(path, &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == geteuid() && (status.st_mode & 0777) == 0700;
}

bool Missing(const char* path)
{
    struct stat status {};
    return IsSetAndNotEmpty(path) && lstat(path, &status) != 0 && errno == ENOENT;
}

std::unique_ptr<QApplication> MakeApplication(int& argc, char** argv)
{
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (RuntimeFolderUsable(runtimeDir))
        return std::make_unique<QApplication>(argc, argv);
    std::optional<ScopedVariable> noMissingFolder;
    if (Missing(runtimeDir))
        noMissingFolder.emplace("XDG_RUNTIME_DIR", nullptr);
    const NoTempFolder noTempFolder;
    return std::make_unique<QApplication>(argc, argv);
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

    // Named before Qt takes its options out of the command line.
    const std::string notStarted = PlatformNotStarted(argc, argv);
    const QtFailuresRefused refused(notStarted);
    std::unique_ptr<QApplication> application = MakeApplication(argc, argv);
    // A platform such as linuxfb without a frame buffer starts with no
    // screen, and Qt aborts at the first window.
    if (QGuiApplication::primaryScreen() == nullptr)
        Refuse(notStarted);
    return application;
}

}  // namespace korvessa
