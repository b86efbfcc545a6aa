// SPDX-License-Identifier: MIT
// What the command line and the environment ask of the start, read as Qt
// reads them: which option wins, which window systems a request names,
// which display Qt tries first, and where the program's own preference
// takes the place of Qt's default.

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
    explicit CommandLine(const QStringList& words)
    {
        storage.push_back("korvessa");
        for (const QString& word : words)
            storage.push_back(word.toStdString());
        for (const std::string& word : storage)
            argv.push_back(word.c_str());
    }
    int Count() const { return static_cast<int>(argv.size()); }
    std::vector<std::string> storage;
    std::vector<const char*> argv;
};

const char* OrNull(const QByteArray& value)
{
    return value.isNull() ? nullptr : value.constData();
}

}  // namespace

class AskedTest : public QObject {
    Q_OBJECT

private slots:
    void qtOption_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");

        QTest::newRow("none given") << QStringList() << "platform" << "";
        QTest::newRow("one dash") << QStringList{"-platform", "offscreen"} << "platform" << "offscreen";
        QTest::newRow("two dashes") << QStringList{"--display", ":1"} << "display" << ":1";
        QTest::newRow("the last -display wins") << QStringList{"-display", ":1", "-display", ":2"} << "display" << ":2";
        QTest::newRow("the last -platform wins")
            << QStringList{"-platform", "xcb", "--platform", "offscreen"} << "platform" << "offscreen";
        QTest::newRow("an option with no word after it is ignored")
            << QStringList{"-display", ":1", "-display"} << "display" << ":1";
        QTest::newRow("the value may start with a dash") << QStringList{"-platform", "-display"} << "platform" << "-display";
        QTest::newRow("a Qt option's value is no option")
            << QStringList{"-platformtheme", "-display", ":1"} << "display" << "";
        QTest::newRow("the X platform's -name takes its value") << QStringList{"-name", "-display", ":1"} << "display" << "";
        QTest::newRow("a word that is no option is skipped") << QStringList{"file", "-display", ":3"} << "display" << ":3";
        QTest::newRow("three dashes are no option") << QStringList{"---display", ":1"} << "display" << "";
        QTest::newRow("the name must match whole") << QStringList{"-displayx", ":1"} << "display" << "";
    }

    void qtOption()
    {
        QFETCH(QStringList, words);
        QFETCH(QString, name);
        QFETCH(QString, value);
        const CommandLine line(words);
        QCOMPARE(QString::fromStdString(korvessa::QtOption(line.Count(), line.argv.data(), name.toStdString())), value);
    }

    void requested_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("x11");
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<bool>("other");

        QTest::newRow("Qt's default: X or Wayland") << "" << true << true << false;
        QTest::newRow("X") << "xcb" << true << false << false;
        QTest::newRow("any case") << "XCB" << true << false << false;
        QTest::newRow("options after a colon") << "xcb:nograb" << true << false << false;
        QTest::newRow("each Wayland plugin") << "wayland-egl" << false << true << false;
        QTest::newRow("a list") << "wayland;xcb" << true << true << false;
        QTest::newRow("another kind") << "offscreen" << false << false << true;
        QTest::newRow("a list with another kind") << "eglfs;xcb" << true << false << true;
        QTest::newRow("a list that names nothing") << ";" << false << false << true;
        QTest::newRow("an empty name in a list is skipped") << ";xcb" << true << false << false;
    }

    void requested()
    {
        QFETCH(QString, request);
        QFETCH(bool, x11);
        QFETCH(bool, wayland);
        QFETCH(bool, other);
        const korvessa::WindowSystems systems = korvessa::Requested(request.toStdString());
        QCOMPARE(systems.x11, x11);
        QCOMPARE(systems.wayland, wayland);
        QCOMPARE(systems.other, other);
    }

    void whatWasAsked_data()
    {
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QByteArray>("platform");  // QT_QPA_PLATFORM, null: unset
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<QByteArray>("desktop");  // XDG_CURRENT_DESKTOP
        QTest::addColumn<QString>("x");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<bool>("waylandFirst");
        QTest::addColumn<bool>("preferred");  // the program's own choice, to be given to Qt

        const QByteArray unset;
        const QByteArray x(":0");
        const QByteArray wayland("wayland-0");
        const QByteArray gnome("GNOME");
        // words, QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY, XDG_SESSION_TYPE,
        // XDG_CURRENT_DESKTOP; then the X and Wayland displays, Wayland first,
        // preferred
        QTest::newRow("nothing asked") << QStringList() << unset << unset << unset << unset << unset << "" << ""
                                       << false << false;
        QTest::newRow("DISPLAY") << QStringList() << unset << x << unset << unset << unset << ":0" << "" << false
                                 << false;
        QTest::newRow("an empty DISPLAY is unset")
            << QStringList() << unset << QByteArray("") << unset << unset << unset << "" << "" << false << false;
        QTest::newRow("-display over DISPLAY")
            << QStringList{"-display", ":7"} << unset << x << unset << unset << unset << ":7" << "" << false << false;
        QTest::newRow("both displays, X first by default")
            << QStringList() << unset << x << wayland << unset << unset << ":0" << "wayland-0" << false << false;
        QTest::newRow("a Wayland session tries Wayland first")
            << QStringList() << unset << x << wayland << QByteArray("wayland") << unset << ":0" << "wayland-0" << true
            << false;
        QTest::newRow("a request's order wins over the session")
            << QStringList() << QByteArray("xcb;wayland") << x << wayland << QByteArray("wayland") << unset << ":0"
            << "wayland-0" << false << false;
        QTest::newRow("X asked for: no Wayland display")
            << QStringList() << QByteArray("xcb") << x << wayland << unset << unset << ":0" << "" << false << false;
        QTest::newRow("-platform over QT_QPA_PLATFORM")
            << QStringList{"-platform", "wayland"} << QByteArray("xcb") << x << wayland << unset << unset << ""
            << "wayland-0" << true << false;
        QTest::newRow("another kind of platform: no display")
            << QStringList() << QByteArray("offscreen") << x << wayland << unset << unset << "" << "" << false << false;
        QTest::newRow("a Wayland session on GNOME: X preferred, Wayland after it")
            << QStringList() << unset << x << wayland << QByteArray("wayland") << gnome << ":0" << "wayland-0" << false
            << true;
        QTest::newRow("-platform wayland on GNOME: as asked")
            << QStringList{"-platform", "wayland"} << unset << x << wayland << QByteArray("wayland") << gnome << ""
            << "wayland-0" << true << false;
        QTest::newRow("QT_QPA_PLATFORM on KDE: as asked")
            << QStringList() << QByteArray("wayland") << x << wayland << unset << QByteArray("KDE") << "" << "wayland-0"
            << true << false;
        QTest::newRow("-platform with no word after it asks for nothing")
            << QStringList{"-platform"} << unset << x << wayland << QByteArray("wayland") << gnome << ":0" << "wayland-0"
            << false << true;
        QTest::newRow("GNOME on Wayland alone: Qt's choice")
            << QStringList() << unset << unset << wayland << QByteArray("wayland") << gnome << "" << "wayland-0" << true
            << false;
    }

    void whatWasAsked()
    {
        QFETCH(QStringList, words);
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, sessionType);
        QFETCH(QByteArray, desktop);
        QFETCH(QString, x);
        QFETCH(QString, wayland);
        QFETCH(bool, waylandFirst);
        QFETCH(bool, preferred);

        const CommandLine line(words);
        korvessa::StartEnvironment environment;
        environment.platform = OrNull(platform);
        environment.display = OrNull(display);
        environment.waylandDisplay = OrNull(waylandDisplay);
        environment.sessionType = OrNull(sessionType);
        environment.currentDesktop = OrNull(desktop);
        const korvessa::Asked asked = korvessa::WhatWasAsked(line.Count(), line.argv.data(), environment);
        QCOMPARE(QString::fromStdString(asked.x), x);
        QCOMPARE(QString::fromStdString(asked.wayland), wayland);
        QCOMPARE(asked.waylandFirst, waylandFirst);
        QCOMPARE(asked.preferred, preferred);
    }

    void fatalWarnings_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("fatal");
        QTest::newRow("unset") << QByteArray() << false;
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

QTEST_APPLESS_MAIN(AskedTest)
#include "tst_asked.moc"
