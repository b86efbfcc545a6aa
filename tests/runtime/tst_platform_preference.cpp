// SPDX-License-Identifier: MIT
// The window system the program asks Qt for: X on GNOME and KDE where the
// session offers X beside Wayland and nothing was asked for; Qt's own
// choice everywhere else.

#include "platform_preference.h"

#include <QByteArray>
#include <QString>
#include <QTest>

#include <string>

namespace {

// Null for a variable that is unset, as std::getenv gives it.
const char* Value(const QByteArray& value)
{
    // The comparison is by content, so an empty value is not the marker and comes back as a
    // pointer to "", not null. The pointer aims into the argument's own buffer and is good only
    // while that QByteArray lives.
    return value == "<unset>" ? nullptr : value.constData();
}

}  // namespace

class TestPlatformPreference : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs preferredPlatform() once for each row added here. The cells of a row must
    // follow the order and type of the columns.
    void preferredPlatform_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QString>("platform");

        // A marker is needed because constData() of a null QByteArray still points to an empty
        // string, so a null QString in a row would arrive as set but empty.
        const QString unset = QStringLiteral("<unset>");
        const QString x = QStringLiteral("xcb;wayland");
        QTest::newRow("GNOME with Xwayland beside Wayland: X") << unset << ":0" << "wayland-0" << "GNOME" << x;
        QTest::newRow("GNOME after another name") << unset << ":0" << "wayland-0" << "ubuntu:GNOME" << x;
        QTest::newRow("GNOME Classic") << unset << ":0" << "wayland-0" << "GNOME-Classic:GNOME" << x;
        QTest::newRow("KDE") << unset << ":1" << "wayland-0" << "KDE" << x;
        QTest::newRow("a desktop's name in any case") << unset << ":0" << "wayland-0" << "gnome" << x;
        QTest::newRow("an empty platform asks for nothing") << "" << ":0" << "wayland-0" << "GNOME" << x;
        QTest::newRow("Wayland asked for") << "wayland" << ":0" << "wayland-0" << "GNOME" << QString();
        QTest::newRow("X asked for") << "xcb" << ":0" << "wayland-0" << "KDE" << QString();
        QTest::newRow("another platform asked for") << "offscreen" << ":0" << "wayland-0" << "GNOME" << QString();
        QTest::newRow("GNOME on Wayland alone") << unset << unset << "wayland-0" << "GNOME" << QString();
        QTest::newRow("an empty DISPLAY offers no X") << unset << "" << "wayland-0" << "GNOME" << QString();
        QTest::newRow("GNOME on X alone") << unset << ":0" << unset << "GNOME" << QString();
        QTest::newRow("an empty WAYLAND_DISPLAY") << unset << ":0" << "" << "KDE" << QString();
        QTest::newRow("another desktop with both") << unset << ":0" << "wayland-1" << "sway" << QString();
        // Guards against matching by prefix: GNOMEISH begins with GNOME, yet the expected answer
        // is Qt's own choice.
        QTest::newRow("a name that only starts like GNOME") << unset << ":0" << "wayland-0" << "GNOMEISH" << QString();
        QTest::newRow("no desktop named (weston)") << unset << ":0" << "wayland-1" << unset << QString();
        QTest::newRow("an empty list of desktops") << unset << ":0" << "wayland-1" << "" << QString();
        // Split at the colons, "::" gives three empty names, and none of them may count as a
        // match.
        QTest::newRow("a list of empty names") << unset << ":0" << "wayland-1" << "::" << QString();
    }

    void preferredPlatform()
    {
        QFETCH(QString, asked);
        QFETCH(QString, display);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, desktop);
        QFETCH(QString, platform);

        // The array keeps the UTF-8 bytes alive while the pointers from Value() are in use.
        const QByteArray values[] = {asked.toUtf8(), display.toUtf8(), waylandDisplay.toUtf8(), desktop.toUtf8()};
        // All four arguments have the same type, so a swapped pair would still compile; their
        // order is that of the first four columns.
        const std::string chosen =
            korvessa::PreferredPlatform(Value(values[0]), Value(values[1]), Value(values[2]), Value(values[3]));
        // QString's == treats null and empty as equal, so an empty result matches the rows that
        // expect QString().
        QCOMPARE(QString::fromStdString(chosen), platform);
    }
};

QTEST_GUILESS_MAIN(TestPlatformPreference)
#include "tst_platform_preference.moc"
