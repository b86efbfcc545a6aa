// SPDX-License-Identifier: MIT
// Starting in a session without a D-Bus session bus or a runtime folder:
// which sessions libdbus would launch a bus for, and what the session's
// environment, set before the application object, leaves behind in each
// kind of session once the object exists.

#include "asked.h"
#include "session_environment.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// What a row wants to find under the name bus in its runtime folder. Of these, only Socket is to
// count as a session bus.
enum class AtBus { Nothing, Socket, OtherUsersSocket, File, Folder, LinkToSocket };

// A listening AF_UNIX socket at path, as a bus daemon leaves it.
bool MakeSocket(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // The terminating zero must fit as well, so a name exactly as long as sun_path is refused.
    if (static_cast<std::size_t>(name.size()) >= sizeof(address.sun_path))
        return false;
    // The extra byte copied is the zero that QByteArray keeps behind its data.
    std::memcpy(address.sun_path, name.constData(), static_cast<std::size_t>(name.size()) + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // bind() is what creates the file at the path. If socket() failed, fd is negative and bind()
    // is not tried.
    const bool made = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    // Closing the descriptor does not remove the socket's file, which is all the rows need; it
    // goes when the temporary folder is deleted.
    if (fd >= 0)
        close(fd);
    return made;
}

// Puts the given kind of thing at FOLDER/bus.
bool Make(AtBus what, const QString& folder)
{
    const QString bus = folder + QLatin1String("/bus");
    switch (what) {
    case AtBus::Nothing:
        return true;
    case AtBus::Socket:
        return MakeSocket(bus);
    case AtBus::OtherUsersSocket:
        // Changing the owner takes root's rights. Without them this returns false, which is why
        // sessionBusConfigured skips the row beforehand.
        return MakeSocket(bus) && lchown(QFile::encodeName(bus).constData(), 65534, 65534) == 0;
    case AtBus::File: {
        // Opening for writing creates the file, and the destructor closes it, still empty.
        QFile file(bus);
        return file.open(QIODevice::WriteOnly);
    }
    case AtBus::Folder:
        return QDir(folder).mkdir(QLatin1String("bus"));
    case AtBus::LinkToSocket:
        // The link's target is relative, so it is looked up from the link's own folder and leads
        // to the socket just made beside it.
        return MakeSocket(folder + QLatin1String("/real-bus")) && QFile::link(QLatin1String("real-bus"), bus);
    }
    return false;
}

// Sets NAME to VALUE, or unsets it for a null VALUE.
void SetEnv(const char* name, const QByteArray& value)
{
    // Null and empty differ here: QByteArray("") is not null, so it sets the variable to an empty
    // value instead of removing it.
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

// Global because a Qt message handler is a plain function and cannot carry an object of its own.
QStringList g_messages;

// While installed it only collects messages; none of them reaches the test's output.
void KeepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages << message;
}

}  // namespace

// Lets QTest keep the enum in a data column and QFETCH read it back. It stands outside the unnamed
// namespace because the macro specializes a Qt template.
Q_DECLARE_METATYPE(AtBus)

class BareSessionTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before each row. The flags record whether a variable was set at all, so that cleanup
    // can remove it again rather than leave it empty.
    void init()
    {
        savedAddress_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        savedRuntimeDir_ = qgetenv("XDG_RUNTIME_DIR");
        savedTempDir_ = qgetenv("TMPDIR");
        hadAddress_ = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS");
        hadRuntimeDir_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        hadTempDir_ = qEnvironmentVariableIsSet("TMPDIR");
    }

    // Runs after a failed row too, so one row's environment does not leak into the next.
    void cleanup()
    {
        SetEnv("DBUS_SESSION_BUS_ADDRESS", hadAddress_ ? savedAddress_ : QByteArray());
        SetEnv("XDG_RUNTIME_DIR", hadRuntimeDir_ ? savedRuntimeDir_ : QByteArray());
        SetEnv("TMPDIR", hadTempDir_ ? savedTempDir_ : QByteArray());
    }

    void sessionBusConfigured_data()
    {
        QTest::addColumn<QByteArray>("address");  // null: unset
        QTest::addColumn<bool>("runtimeFolder");
        QTest::addColumn<AtBus>("atBus");
        QTest::addColumn<bool>("configured");

        const QByteArray unset;
        QTest::newRow("an address counts even where nothing answers")
            << QByteArray("unix:path=/nonexistent/bus") << false << AtBus::Nothing << true;
        QTest::newRow("neither address nor runtime folder") << unset << false << AtBus::Nothing << false;
        QTest::newRow("runtime folder without a bus") << unset << true << AtBus::Nothing << false;
        QTest::newRow("bus socket in the runtime folder") << unset << true << AtBus::Socket << true;
        // Differs from the unset rows only in the table: both become an empty std::string on the
        // way to SessionBusConfigured.
        QTest::newRow("empty address counts as unset") << QByteArray("") << true << AtBus::Nothing << false;
        QTest::newRow("empty address, bus socket in the runtime folder")
            << QByteArray("") << true << AtBus::Socket << true;
        QTest::newRow("a file named bus is no bus") << unset << true << AtBus::File << false;
        QTest::newRow("a folder named bus is no bus") << unset << true << AtBus::Folder << false;
        // The link leads to a real socket of this user, so the row passes only if the link itself
        // is judged and not what it points to.
        QTest::newRow("a link to a bus socket is no bus") << unset << true << AtBus::LinkToSocket << false;
        QTest::newRow("another user's socket is not this user's bus")
            << unset << true << AtBus::OtherUsersSocket << false;
    }

    void sessionBusConfigured()
    {
        QFETCH(QByteArray, address);
        QFETCH(bool, runtimeFolder);
        QFETCH(AtBus, atBus);
        QFETCH(bool, configured);

        if (atBus == AtBus::OtherUsersSocket && geteuid() != 0)
            QSKIP("only root can give a socket to another user");
        // Made for every row, even those without a runtime folder; for them just the path handed
        // over is empty.
        QTemporaryDir runtime;
        QVERIFY(runtime.isValid());
        QVERIFY2(Make(atBus, runtime.path()), "cannot make what the row puts at runtime/bus");

        const QByteArray runtimeDir = runtimeFolder ? QFile::encodeName(runtime.path()) : QByteArray();
        QCOMPARE(korvessa::SessionBusConfigured(address.toStdString(), runtimeDir.toStdString()), configured);
    }

    // What libdbus is told about the bus; and where the session has a runtime
    // folder, that Qt made nothing in it nor in the temporary folder, and
    // said nothing about either.
    void createApplication_data()
    {
        QTest::addColumn<QByteArray>("address");  // null: unset
        QTest::addColumn<bool>("runtimeFolder");
        QTest::addColumn<AtBus>("atBus");
        QTest::addColumn<QByteArray>("addressAfter");

        const QByteArray unset;
        const QByteArray disabled("disabled:");
        QTest::newRow("desktop: address and runtime folder")
            << QByteArray("unix:path=/nonexistent/bus") << true << AtBus::Nothing << QByteArray("unix:path=/nonexistent/bus");
        // A null addressAfter means the variable must still be unset, leaving libdbus to find the
        // socket by itself.
        QTest::newRow("bus socket in the runtime folder") << unset << true << AtBus::Socket << unset;
        // With neither an address nor a bus socket, the address becomes "disabled:", which keeps
        // libdbus from launching a bus.
        QTest::newRow("runtime folder without a bus") << unset << true << AtBus::Nothing << disabled;
        QTest::newRow("address, no runtime folder")
            << QByteArray("unix:path=/nonexistent/bus") << false << AtBus::Nothing << QByteArray("unix:path=/nonexistent/bus");
        QTest::newRow("bare: neither") << unset << false << AtBus::Nothing << disabled;
    }

    void createApplication()
    {
        QFETCH(QByteArray, address);
        QFETCH(bool, runtimeFolder);
        QFETCH(AtBus, atBus);
        QFETCH(QByteArray, addressAfter);

        QTemporaryDir runtime;
        QTemporaryDir temp;
        QVERIFY(runtime.isValid() && temp.isValid());
        // Qt warns of a runtime folder open to others, and such a warning would land in g_messages
        // and fail the row.
        QVERIFY(QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(Make(atBus, runtime.path()));
        SetEnv("DBUS_SESSION_BUS_ADDRESS", address);
        SetEnv("XDG_RUNTIME_DIR", runtimeFolder ? QFile::encodeName(runtime.path()) : QByteArray());
        // Without a runtime folder Qt makes one of its own in the temporary folder. Pointing that
        // at a new, empty folder makes anything Qt creates there visible.
        SetEnv("TMPDIR", QFile::encodeName(temp.path()));
        const QStringList runtimeBefore = QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        g_messages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(KeepMessage);
        // Declared outside the block so that it outlives the application and can be checked
        // afterwards.
        std::string problem;
        {
            // QApplication keeps references to argc and argv, so they are declared before it and
            // destroyed after it. The block ends the application's life while messages are still
            // being collected, so those from its destruction count too.
            int argc = 1;
            char name[] = "tst_bare_session";
            char* argv[] = {name, nullptr};
            problem = korvessa::SetSessionEnvironment(korvessa::WhatWasAsked(argc, argv, korvessa::ReadStartEnvironment()));
            const QApplication application(argc, argv);
        }
        // Put back before the first check, because a failing QCOMPARE returns from the function at
        // once and would leave the collecting handler installed.
        qInstallMessageHandler(previous);

        QCOMPARE(qgetenv("DBUS_SESSION_BUS_ADDRESS"), addressAfter);
        // The comparison above cannot tell an unset variable from an empty one; this one can.
        QCOMPARE(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), !addressAfter.isNull());
        QCOMPARE(problem, std::string());
        // Rows without a runtime folder are left out, since there Qt is expected to make a folder
        // and to say so.
        if (runtimeFolder) {
            QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
            QCOMPARE(QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), runtimeBefore);
            QCOMPARE(g_messages.filter(QLatin1String("runtime")), QStringList());
        }
    }

    // Where ibus runs, as Qt's ibus plugin finds it, and nothing asks for an
    // input method, the session asks Qt for ibus; else nothing changes.
    void inputMethod_data()
    {
        QTest::addColumn<QByteArray>("addressFile");  // "@" stands for a process that lives
        QTest::addColumn<QByteArray>("asked");        // QT_IM_MODULE; null: unset
        QTest::addColumn<QByteArray>("after");

        const QByteArray unset;
        // The "@" becomes this test's own process id when the file is written, so the daemon named
        // is certain to be alive.
        const QByteArray running("# ibus\nIBUS_ADDRESS=unix:path=/tmp/ibus\nIBUS_DAEMON_PID=@\n");
        QTest::newRow("ibus runs, nothing asked: ibus") << running << unset << QByteArray("ibus");
        QTest::newRow("ibus runs, fcitx asked: as asked") << running << QByteArray("fcitx") << QByteArray("fcitx");
        // A variable that is set but empty still counts as a request and must not be replaced by
        // ibus.
        QTest::newRow("ibus runs, an empty request: as asked") << running << QByteArray("") << QByteArray("");
        QTest::newRow("no address file") << QByteArray() << unset << unset;
        // The number is far above any process id Linux hands out, so no such process can exist.
        QTest::newRow("a daemon that has gone")
            << QByteArray("IBUS_ADDRESS=unix:path=/tmp/ibus\nIBUS_DAEMON_PID=2147483646\n") << unset << unset;
        QTest::newRow("no address") << QByteArray("IBUS_ADDRESS=\nIBUS_DAEMON_PID=@\n") << unset << unset;
        QTest::newRow("no daemon named") << QByteArray("IBUS_ADDRESS=unix:path=/tmp/ibus\n") << unset << unset;
    }

    void inputMethod()
    {
        QFETCH(QByteArray, addressFile);
        QFETCH(QByteArray, asked);
        QFETCH(QByteArray, after);

        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QLatin1String("address"));
        // For a null column no file is made, though IBUS_ADDRESS_FILE still names the path.
        // Otherwise the file object ends with this block, which writes its contents out before
        // SetSessionEnvironment is called.
        if (!addressFile.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(addressFile).replace("@", QByteArray::number(getpid())));
        }
        const QByteArray savedInputMethod = qgetenv("QT_IM_MODULE");
        const bool hadInputMethod = qEnvironmentVariableIsSet("QT_IM_MODULE");
        SetEnv("QT_IM_MODULE", asked);
        qputenv("IBUS_ADDRESS_FILE", QFile::encodeName(path));
        char name[] = "tst_bare_session";
        char* argv[] = {name, nullptr};
        (void)korvessa::SetSessionEnvironment(korvessa::WhatWasAsked(1, argv, korvessa::ReadStartEnvironment()));
        // Both results are read before the environment is restored, and it is restored before the
        // checks, which return early on failure. cleanup() does not cover these two variables.
        const QByteArray result = qgetenv("QT_IM_MODULE");
        const bool set = qEnvironmentVariableIsSet("QT_IM_MODULE");
        qunsetenv("IBUS_ADDRESS_FILE");
        SetEnv("QT_IM_MODULE", hadInputMethod ? savedInputMethod : QByteArray());
        // Tells "still unset" from "set to nothing", which the comparison of values alone would
        // treat as equal.
        QCOMPARE(set, !after.isNull());
        QCOMPARE(result, after);
    }

private:
    QByteArray savedAddress_;
    QByteArray savedRuntimeDir_;
    QByteArray savedTempDir_;
    // Kept beside the values, since an empty saved value alone would not show whether the variable
    // had been set.
    bool hadAddress_ = false;
    bool hadRuntimeDir_ = false;
    bool hadTempDir_ = false;
};

// No application object is made here: createApplication builds its own in each row, after setting
// that row's environment, and only one may exist at a time.
QTEST_APPLESS_MAIN(BareSessionTest)
#include "tst_application.moc"
