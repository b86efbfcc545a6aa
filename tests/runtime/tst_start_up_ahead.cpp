// SPDX-License-Identifier: MIT
// The libraries opened ahead while Qt starts: when Qt is about to draw on X,
// which libraries it will open there, and that opening them ahead leaves
// loaded only what somebody else holds once they are closed.

#include "display_check.h"
#include "start_up_ahead.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>
#include <QTest>

#include <dlfcn.h>

#include <string>
#include <vector>

namespace {

// Sets or clears environment variables for one test row, and puts them back.
class Environment {
public:
    void Set(const char* name, const QByteArray& value)
    {
        saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    ~Environment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->wasSet)
                qputenv(it->name, it->value);
            else
                qunsetenv(it->name);
        }
    }

private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> saved_;
};

bool Loaded(const std::string& path)
{
    void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (handle != nullptr)
        dlclose(handle);
    return handle != nullptr;
}

std::string InputContextPlugin(const char* file)
{
    return KORVESSA_QT_PLUGIN_DIR "/platforminputcontexts/" + std::string(file);
}

}  // namespace

class StartUpAheadTest : public QObject {
    Q_OBJECT

private slots:
    void qtWillDrawOnX_data()
    {
        QTest::addColumn<QByteArray>("platform");  // QT_QPA_PLATFORM; null: unset
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("onX");
        const QByteArray unset;
        QTest::newRow("an X display alone") << unset << QByteArray(":0") << unset << QStringList() << true;
        QTest::newRow("both: Qt prefers Wayland") << unset << QByteArray(":0") << QByteArray("wayland-0")
                                                  << QStringList() << false;
        QTest::newRow("a Wayland display alone") << unset << unset << QByteArray("wayland-0") << QStringList() << false;
        QTest::newRow("no display at all") << unset << unset << unset << QStringList() << false;
        QTest::newRow("an empty DISPLAY names none") << unset << QByteArray("") << unset << QStringList() << false;
        QTest::newRow("X asked for beside Wayland") << QByteArray("xcb") << QByteArray(":0") << QByteArray("wayland-0")
                                                    << QStringList() << true;
        QTest::newRow("X asked for with options") << QByteArray("xcb:nogl") << QByteArray(":0") << unset
                                                  << QStringList() << true;
        QTest::newRow("X asked for after Wayland") << QByteArray("wayland;xcb") << QByteArray(":0") << unset
                                                   << QStringList() << false;
        QTest::newRow("a platform without a display") << QByteArray("offscreen") << QByteArray(":0") << unset
                                                      << QStringList() << false;
        QTest::newRow("-platform over the variable")
            << QByteArray("offscreen") << QByteArray(":0") << unset << QStringList{"-platform", "xcb"} << true;
        QTest::newRow("-display names the X display")
            << unset << unset << unset << QStringList{"--display", ":1"} << true;
    }

    void qtWillDrawOnX()
    {
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, display);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QStringList, arguments);
        QFETCH(bool, onX);
        Environment environment;
        environment.Set("QT_QPA_PLATFORM", platform);
        environment.Set("DISPLAY", display);
        environment.Set("WAYLAND_DISPLAY", waylandDisplay);
        std::vector<QByteArray> words{QByteArray("korvessa")};
        for (const QString& argument : arguments)
            words.push_back(argument.toUtf8());
        std::vector<char*> argv;
        for (QByteArray& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        QCOMPARE(korvessa::QtWillDrawOnX(static_cast<int>(words.size()), argv.data()), onX);
    }

    void librariesQtOpensOnX_data()
    {
        QTest::addColumn<QByteArray>("inputMethod");  // null: QT_IM_MODULE unset
        QTest::addColumn<QString>("inputPlugin");     // empty: nothing opened ahead
        QTest::newRow("none named: the compose table's")
            << QByteArray() << QStringLiteral("libcomposeplatforminputcontextplugin.so");
        QTest::newRow("compose") << QByteArray("compose")
                                 << QStringLiteral("libcomposeplatforminputcontextplugin.so");
        QTest::newRow("fcitx") << QByteArray("fcitx") << QStringLiteral("libfcitx5platforminputcontextplugin.so");
        QTest::newRow("fcitx5") << QByteArray("fcitx5") << QStringLiteral("libfcitx5platforminputcontextplugin.so");
        QTest::newRow("ibus") << QByteArray("ibus") << QStringLiteral("libibusplatforminputcontextplugin.so");
        QTest::newRow("one not known here") << QByteArray("uim") << QString();
        QTest::newRow("none") << QByteArray("none") << QString();
    }

    void librariesQtOpensOnX()
    {
        QFETCH(QByteArray, inputMethod);
        QFETCH(QString, inputPlugin);
        const std::vector<std::string> libraries =
            korvessa::LibrariesQtOpensOnX(inputMethod.isNull() ? nullptr : inputMethod.constData());
        if (inputPlugin.isEmpty()) {
            QVERIFY(libraries.empty());
            return;
        }
        const std::vector<std::string> expected{KORVESSA_QT_PLUGIN_DIR "/platforms/libqxcb.so", "libXcursor.so.1",
                                                InputContextPlugin(inputPlugin.toLatin1().constData())};
        QCOMPARE(libraries, expected);
    }

    // Where this Qt keeps the plugins it opens on X, they are found; were
    // they moved, nothing would be opened ahead and nothing would say so.
    void qtsOwnPluginsAreWhereTheyAreLookedFor()
    {
        for (const std::string& path : korvessa::LibrariesQtOpensOnX(nullptr))
            if (path.front() == '/')
                QVERIFY2(QFileInfo::exists(QString::fromStdString(path)), path.c_str());
    }

    void closingKeepsOnlyWhatOthersHold()
    {
        // Plugins no test has loaded: one nobody else holds, one held here.
        const std::string alone = InputContextPlugin("libcomposeplatforminputcontextplugin.so");
        const std::string held = KORVESSA_QT_PLUGIN_DIR "/platforms/libqxcb.so";
        QVERIFY(!Loaded(alone));
        QVERIFY(!Loaded(held));
        korvessa::LibrariesAhead libraries({alone, held, "/nonexistent/libnothing.so"});
        libraries.Open();
        QVERIFY(Loaded(alone));
        QVERIFY(Loaded(held));
        void* otherUser = dlopen(held.c_str(), RTLD_LAZY | RTLD_LOCAL);
        QVERIFY(otherUser != nullptr);
        libraries.Close();
        QVERIFY(!Loaded(alone));
        QVERIFY(Loaded(held));
        dlclose(otherUser);
    }
};

QTEST_APPLESS_MAIN(StartUpAheadTest)
#include "tst_start_up_ahead.moc"
