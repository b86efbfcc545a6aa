// SPDX-License-Identifier: MIT
// What the command line and the environment ask of the start, read as Qt
// reads them: which option wins, and which platforms Qt tries, in what
// order and on which display, where the program's own preference of X on
// GNOME and KDE included. tests/wayland/tst_platform_order.sh holds the
// order against Qt itself.

#include "asked.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <string>
#include <vector>

namespace {

// argv for the words, with the program's name first.
struct CommandLine {
    // With words {"-display", ":1"} argv becomes "korvessa", "-display", ":1" and Count() is 3.
    explicit CommandLine(const QStringList& words)
    {
        // Takes the place of argv[0], so the first word under test is argv[1] and an empty list
        // still gives a count of 1.
        storage.push_back("korvessa");
        for (const QString& word : words)
            storage.push_back(word.toStdString());
        // A second loop, started once storage has stopped growing: a push_back that reallocates
        // moves the strings, and a short string keeps its characters inside itself, so pointers
        // taken earlier would dangle.
        for (const std::string& word : storage)
            argv.push_back(word.c_str());
    }
    // argv has no closing null pointer, unlike main's, so whoever reads it must stop at this
    // count.
    int Count() const { return static_cast<int>(argv.size()); }
    // Owns the characters argv points at. A copied CommandLine would carry pointers into the
    // original's strings, so the tests build it in place.
    std::vector<std::string> storage;
    std::vector<const char*> argv;
};

// Keeps unset apart from empty, as getenv does: a default QByteArray is null and gives nullptr,
// while QByteArray("") gives a pointer to an empty string. The pointer lasts as long as the
// QByteArray, which the tests hold in a local.
const char* OrNull(const QByteArray& value)
{
    return value.isNull() ? nullptr : value.constData();
}

}  // namespace

// Qt Test runs a slot once for each row its _data slot adds. The environment is filled in by hand
// from the row, so the variables of the machine running the tests are not what is being read.
class AskedTest : public QObject {
    Q_OBJECT

private slots:
    void qtOption_data()
    {
        // Column names and types must match the QFETCH lines in qtOption(). The name is given
        // without dashes, and an empty value stands for an option that was not found.
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");

        QTest::newRow("none given") << QStringList() << "platform" << "";
        QTest::newRow("one dash") << QStringList{"-platform", "offscreen"} << "platform" << "offscreen";
        QTest::newRow("two dashes") << QStringList{"--display", ":1"} << "display" << ":1";
        QTest::newRow("the last -display wins") << QStringList{"-display", ":1", "-display", ":2"} << "display" << ":2";
        QTest::newRow("the last -platform wins")
            << QStringList{"-platform", "xcb", "--platform", "offscreen"} << "platform" << "offscreen";
        // The trailing -display has nothing to take, and it must not clear the ":1" found before
        // it.
        QTest::newRow("an option with no word after it is ignored")
            << QStringList{"-display", ":1", "-display"} << "display" << ":1";
        QTest::newRow("the value may start with a dash") << QStringList{"-platform", "-display"} << "platform" << "-display";
        // -platformtheme takes "-display" as its value, which leaves ":1" as a stray word and no
        // display asked for. A plain search for "-display" would wrongly give ":1".
        QTest::newRow("a Qt option's value is no option")
            << QStringList{"-platformtheme", "-display", ":1"} << "display" << "";
        QTest::newRow("the X platform's -name takes its value") << QStringList{"-name", "-display", ":1"} << "display" << "";
        QTest::newRow("a word that is no option is skipped") << QStringList{"file", "-display", ":3"} << "display" << ":3";
        QTest::newRow("three dashes are no option") << QStringList{"---display", ":1"} << "display" << "";
        // Comparing just the start of the word would find "display" here and return ":1".
        QTest::newRow("the name must match whole") << QStringList{"-displayx", ":1"} << "display" << "";
    }

    void qtOption()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, name);
        QFETCH(QString, value);
        const CommandLine line(words);
        // An option not found compares equal to the "" of its row, since QString's comparison does
        // not tell null from empty.
        QCOMPARE(QString::fromStdString(korvessa::QtOption(line.Count(), line.argv.data(), name.toStdString())), value);
    }

    void platformsTried_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QByteArray>("platform");  // QT_QPA_PLATFORM; null: unset
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<QByteArray>("desktop");  // XDG_CURRENT_DESKTOP
        QTest::addColumn<QString>("tried");       // each as request@display, in turn

        // Null, so OrNull() turns it into nullptr. The rows with QByteArray("") are about a
        // variable that is set but empty.
        const QByteArray unset;
        const QByteArray x(":0");
        const QByteArray w("wayland-1");
        const QByteArray gnome("GNOME");
        const QByteArray waylandSession("wayland");
        const QStringList none;
        // words, QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY, XDG_SESSION_TYPE, XDG_CURRENT_DESKTOP
        QTest::newRow("nothing named: X, on no display") << none << unset << unset << unset << unset << unset << "xcb@";
        QTest::newRow("DISPLAY only") << none << unset << x << unset << unset << unset << "xcb@:0";
        // X stays on the list as the second choice even with DISPLAY unset, so its entry ends in a
        // bare "@".
        QTest::newRow("WAYLAND_DISPLAY only: Wayland, then X")
            << none << unset << unset << w << unset << unset << "wayland@wayland-1;xcb@";
        QTest::newRow("both, nothing else: Wayland first")
            << none << unset << x << w << unset << unset << "wayland@wayland-1;xcb@:0";
        QTest::newRow("an X session with both: still Wayland first")
            << none << unset << x << w << QByteArray("x11") << unset << "wayland@wayland-1;xcb@:0";
        // The session type alone is enough to put Wayland on the list; the display name then has
        // to be filled in, as wayland-0.
        QTest::newRow("a Wayland session without WAYLAND_DISPLAY: libwayland's default")
            << none << unset << x << unset << waylandSession << unset << "wayland@wayland-0;xcb@:0";
        QTest::newRow("an empty DISPLAY is set, to nothing") << none << unset << QByteArray("") << unset << unset << unset
                                                             << "xcb@";
        // Being set is what counts: Wayland is still tried first, and its display stays empty
        // rather than becoming wayland-0 as in the unset case above.
        QTest::newRow("an empty WAYLAND_DISPLAY is set, to nothing")
            << none << unset << x << QByteArray("") << unset << unset << "wayland@;xcb@:0";
        QTest::newRow("-display over DISPLAY") << QStringList{"-display", ":7"} << unset << x << unset << unset << unset
                                               << "xcb@:7";
        // A named platform replaces the whole list, so Wayland is not added although
        // WAYLAND_DISPLAY is set.
        QTest::newRow("QT_QPA_PLATFORM alone") << none << QByteArray("xcb") << x << w << unset << unset << "xcb@:0";
        QTest::newRow("an empty QT_QPA_PLATFORM asks for nothing")
            << none << QByteArray("") << x << unset << unset << unset << "xcb@:0";
        // The request keeps its spelling and its ":nograb", yet the display is chosen by kind
        // whatever the case: XCB:nograb gets :0 and Wayland-EGL gets wayland-1.
        QTest::newRow("a list, in its order, each name in any case, options kept")
            << none << QByteArray("XCB:nograb;Wayland-EGL") << x << w << unset << unset
            << "XCB:nograb@:0;Wayland-EGL@wayland-1";
        // Split at the semicolons this is "", "", "xcb" and "", of which one name is left.
        QTest::newRow("empty names in a list are skipped")
            << none << QByteArray(";;xcb;") << x << w << unset << unset << "xcb@:0";
        // eglfs is neither X nor Wayland, so it has no display to go with it, but it is still
        // tried before xcb.
        QTest::newRow("another kind keeps its place") << none << QByteArray("eglfs;xcb") << x << w << unset << unset
                                                      << "eglfs@;xcb@:0";
        // Unlike an empty value, which falls back to the usual order, this one is kept whole as a
        // single request, ";", with an empty display.
        QTest::newRow("a list that names nothing is one platform of another kind")
            << none << QByteArray(";") << x << w << unset << unset << ";@";
        QTest::newRow("-platform over QT_QPA_PLATFORM")
            << QStringList{"-platform", "wayland"} << QByteArray("xcb") << x << w << unset << unset << "wayland@wayland-1";
        // The option yields nothing, so the choice falls to the environment, where DISPLAY alone
        // gives X.
        QTest::newRow("-platform with no word after it asks for nothing")
            << QStringList{"-platform"} << unset << x << unset << unset << unset << "xcb@:0";
        // The same two displays as in the "both, nothing else" row, with the order turned round by
        // the desktop's name.
        QTest::newRow("GNOME offering both: X first")
            << none << unset << x << w << waylandSession << gnome << "xcb@:0;wayland@wayland-1";
        // The desktop variable is a list parted by colons: "plasma" does not match, "kde" does.
        QTest::newRow("KDE offering both, after another name, in any case")
            << none << unset << x << w << unset << QByteArray("plasma:kde") << "xcb@:0;wayland@wayland-1";
        // The preference for X reorders the default list; it adds nothing to a platform named
        // outright.
        QTest::newRow("GNOME, Wayland asked for: as asked")
            << QStringList{"-platform", "wayland"} << unset << x << w << waylandSession << gnome << "wayland@wayland-1";
        QTest::newRow("GNOME on Wayland alone: Qt's order")
            << none << unset << unset << w << waylandSession << gnome << "wayland@wayland-1;xcb@";
        // An empty DISPLAY does not count as an offer of X, so there is nothing to prefer.
        QTest::newRow("GNOME with an empty DISPLAY: Qt's order")
            << none << unset << QByteArray("") << w << waylandSession << gnome << "wayland@wayland-1;xcb@";
        // Names in the list are compared whole, so a shared beginning does not bring in the
        // preference for X.
        QTest::newRow("a name that only starts like GNOME: Qt's order")
            << none << unset << x << w << unset << QByteArray("GNOMEISH") << "wayland@wayland-1;xcb@:0";
        QTest::newRow("another desktop offering both: Qt's order")
            << none << unset << x << w << unset << QByteArray("sway") << "wayland@wayland-1;xcb@:0";
    }

    void platformsTried()
    {
        QFETCH(QStringList, words);
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, sessionType);
        QFETCH(QByteArray, desktop);
        QFETCH(QString, tried);

        const CommandLine line(words);
        korvessa::StartEnvironment environment;
        environment.platform = OrNull(platform);
        environment.display = OrNull(display);
        environment.waylandDisplay = OrNull(waylandDisplay);
        environment.sessionType = OrNull(sessionType);
        environment.currentDesktop = OrNull(desktop);
        QStringList listed;
        // The loop binds to the member itself, which keeps a returned temporary alive until the
        // loop ends. Reaching the list through a function call on that temporary would not, before
        // C++23.
        for (const korvessa::Platform& each : korvessa::WhatWasAsked(line.Count(), line.argv.data(), environment).platforms)
            listed << QString::fromStdString(each.request + '@' + each.display);
        // One joined string checks the platforms, their displays, their order and their number at
        // once.
        QCOMPARE(listed.join(u';'), tried);
    }

    // Where Qt's ibus plugin looks for the address ibus leaves for the session.
    void ibusAddressFile_data()
    {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("configHome");
        QTest::addColumn<QByteArray>("addressFile");  // IBUS_ADDRESS_FILE
        QTest::addColumn<QString>("path");

        const QByteArray unset;
        // The file name is the machine id, the host and the display: "0123", "unix" where no host
        // is named, and "1".
        QTest::newRow("X: the display's number") << QByteArray(":1") << unset << unset << unset
                                                 << "/home/rider/.config/ibus/bus/0123-unix-1";
        QTest::newRow("X: no screen in the number") << QByteArray(":1.2") << unset << unset << unset
                                                    << "/home/rider/.config/ibus/bus/0123-unix-1";
        // The host before the colon replaces "unix", and the screen after the dot is dropped:
        // "example.org:10.0" gives example.org and 10.
        QTest::newRow("X on another host") << QByteArray("example.org:10.0") << unset << unset << unset
                                           << "/home/rider/.config/ibus/bus/0123-example.org-10";
        // The Wayland name goes in whole where X would put its number.
        QTest::newRow("Wayland named: its name, even where X is named too")
            << QByteArray(":0") << QByteArray("wayland-0") << unset << unset
            << "/home/rider/.config/ibus/bus/0123-unix-wayland-0";
        QTest::newRow("XDG_CONFIG_HOME") << QByteArray(":0") << unset << QByteArray("/cfg") << unset
                                         << "/cfg/ibus/bus/0123-unix-0";
        // "cfg" does not start with a slash, so the path falls back to .config under the home
        // folder.
        QTest::newRow("a relative XDG_CONFIG_HOME is ignored") << QByteArray(":0") << unset << QByteArray("cfg")
                                                               << unset << "/home/rider/.config/ibus/bus/0123-unix-0";
        // The path is taken unchanged; neither the machine id nor the display is worked into it.
        QTest::newRow("IBUS_ADDRESS_FILE as it is") << QByteArray(":0") << unset << unset << QByteArray("/tmp/ibus")
                                                    << "/tmp/ibus";
    }

    void ibusAddressFile()
    {
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, configHome);
        QFETCH(QByteArray, addressFile);
        QFETCH(QString, path);
        const CommandLine line({});
        korvessa::StartEnvironment environment;
        environment.display = OrNull(display);
        environment.waylandDisplay = OrNull(waylandDisplay);
        environment.configHome = OrNull(configHome);
        environment.ibusAddressFile = OrNull(addressFile);
        // A made-up home and machine id make the expected paths the same on any machine.
        environment.home = "/home/rider";
        environment.machineId = "0123";
        QCOMPARE(QString::fromStdString(korvessa::WhatWasAsked(line.Count(), line.argv.data(), environment).ibusAddressFile),
                 path);
    }

    void fatalWarnings_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("fatal");
        QTest::newRow("unset") << QByteArray() << false;
        // Set but empty is the same as unset here, unlike WAYLAND_DISPLAY above.
        QTest::newRow("empty") << QByteArray("") << false;
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("a count") << QByteArray("3") << true;
    }

    void fatalWarnings()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, fatal);
        const CommandLine line({});
        korvessa::StartEnvironment environment;
        environment.fatalWarnings = OrNull(value);
        QCOMPARE(korvessa::WhatWasAsked(line.Count(), line.argv.data(), environment).fatalWarnings, fatal);
    }
};

// No application object is made: the code under test gets its command line and environment as
// arguments.
QTEST_APPLESS_MAIN(AskedTest)
#include "tst_asked.moc"
