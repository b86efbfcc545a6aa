// SPDX-License-Identifier: MIT
// Where a display or a bus listens, from its name, as libxcb,
// libwayland-client and libdbus find it.

#include "addresses.h"

#include <QString>
#include <QStringList>
#include <QTest>

namespace {

// Each endpoint as "path", "@abstract" or "host:port", joined by spaces.
QString Listed(const std::vector<korvessa::Endpoint>& endpoints)
{
    // An empty list gives an empty string, which is what the rows expecting "" compare with. The
    // order is kept, so a row also checks which endpoint is to be tried first.
    QStringList listed;
    for (const korvessa::Endpoint& endpoint : endpoints) {
        // A host marks a TCP endpoint, and its path is then not looked at; without a host the
        // endpoint is a local socket, with "@" in front of an abstract name.
        if (!endpoint.host.empty())
            listed << QString::fromStdString(endpoint.host + ':' + endpoint.port);
        else
            listed << QString::fromStdString((endpoint.abstract ? "@" : "") + endpoint.path);
    }
    return listed.join(u' ');
}

}  // namespace

class AddressesTest : public QObject {
    Q_OBJECT

private slots:
    void x_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("endpoints");
        QTest::newRow("local: the abstract socket, then the path")
            << ":0" << "@/tmp/.X11-unix/X0 /tmp/.X11-unix/X0";
        QTest::newRow("a screen after the point is no part of the socket")
            << ":12.1" << "@/tmp/.X11-unix/X12 /tmp/.X11-unix/X12";
        QTest::newRow("unix: is local") << "unix:3" << "@/tmp/.X11-unix/X3 /tmp/.X11-unix/X3";
        // The port is 6000 + 10 = 6010; the ".0" is the screen and plays no part in it.
        QTest::newRow("a host: TCP at 6000 and the number") << "example.org:10.0" << "example.org:6010";
        QTest::newRow("no colon") << "0" << "";
        QTest::newRow("no number") << ":" << "";
        QTest::newRow("not a number") << ":x" << "";
        // 6000 + 59536 = 65536, one more than the highest port, 65535. The number is refused
        // although this display has no host and would use no port.
        QTest::newRow("a number past any port") << ":59536" << "";
    }

    void x()
    {
        QFETCH(QString, display);
        QFETCH(QString, endpoints);
        QCOMPARE(Listed(korvessa::XEndpoints(display.toStdString())), endpoints);
    }

    void wayland_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("runtimeDir");
        QTest::addColumn<QString>("endpoints");
        QTest::newRow("a name, in the runtime folder") << "wayland-0" << "/run/user/1000" << "/run/user/1000/wayland-0";
        // The runtime folder is empty here, which must not matter to a path that starts with a
        // slash.
        QTest::newRow("an absolute path as it is") << "/tmp/w" << "" << "/tmp/w";
        QTest::newRow("a name without a runtime folder") << "wayland-0" << "" << "";
        // An empty name gets no default, even though the runtime folder is known.
        QTest::newRow("no name") << "" << "/run/user/1000" << "";
    }

    void wayland()
    {
        QFETCH(QString, display);
        QFETCH(QString, runtimeDir);
        QFETCH(QString, endpoints);
        QCOMPARE(Listed(korvessa::WaylandEndpoints(display.toStdString(), runtimeDir.toStdString())), endpoints);
    }

    void bus_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("endpoints");
        // Only the path counts; the guid after the comma must not end up in it.
        QTest::newRow("a path, with its guid") << "unix:path=/run/user/1000/bus,guid=0123" << "/run/user/1000/bus";
        QTest::newRow("an abstract name") << "unix:abstract=/tmp/dbus-x" << "@/tmp/dbus-x";
        // Neither decoded nor taken literally: a path with %20 in it yields no endpoint.
        QTest::newRow("escaped bytes are left to libdbus") << "unix:path=/tmp/a%20b" << "";
        QTest::newRow("tcp is left to libdbus") << "tcp:host=example.org,port=1234" << "";
        // Semicolons part four addresses. The first and third are not sockets to connect to and
        // drop out, leaving "/a" and then the abstract "b" in their original order.
        QTest::newRow("a list, in turn, the other kinds left out")
            << "autolaunch:;unix:path=/a;disabled:;unix:abstract=b" << "/a @b";
        // An empty path must give no endpoint, not one whose path is empty.
        QTest::newRow("a path with nothing in it") << "unix:path=" << "";
        QTest::newRow("disabled") << "disabled:" << "";
        QTest::newRow("empty") << "" << "";
    }

    void bus()
    {
        QFETCH(QString, address);
        QFETCH(QString, endpoints);
        QCOMPARE(Listed(korvessa::BusEndpoints(address.toStdString())), endpoints);
    }
};

// The functions get their names as arguments, so the tests run without an application object.
QTEST_APPLESS_MAIN(AddressesTest)
#include "tst_addresses.moc"
