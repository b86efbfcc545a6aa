// SPDX-License-Identifier: MIT
// The libraries opened ahead while Qt starts: when Qt is about to draw on X,
// which libraries it will open there, and that opening them ahead leaves
// loaded only what somebody else holds once they are closed. And where the
// start-up thread may run: away from its caller where there is room.

#include "display_check.h"
#include "start_up_ahead.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>
#include <QTest>

#include <dlfcn.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstddef>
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

// The processors the calling thread may run on.
std::vector<int> ThreadProcessors()
{
    cpu_set_t set;
    std::vector<int> processors;
    if (pthread_getaffinity_np(pthread_self(), sizeof set, &set) != 0)
        return processors;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(static_cast<std::size_t>(cpu), &set))
            processors.push_back(cpu);
    return processors;
}

// Keeps the calling thread to the first `count` of its processors, and gives
// it back the rest.
class KeptToProcessors {
public:
    explicit KeptToProcessors(std::size_t count)
    {
        pthread_getaffinity_np(pthread_self(), sizeof saved_, &saved_);
        cpu_set_t kept;
        CPU_ZERO(&kept);
        const std::vector<int> processors = ThreadProcessors();
        for (std::size_t i = 0; i < count && i < processors.size(); ++i)
            CPU_SET(static_cast<std::size_t>(processors[i]), &kept);
        pthread_setaffinity_np(pthread_self(), sizeof kept, &kept);
    }
    ~KeptToProcessors() { pthread_setaffinity_np(pthread_self(), sizeof saved_, &saved_); }
    KeptToProcessors(const KeptToProcessors&) = delete;
    KeptToProcessors& operator=(const KeptToProcessors&) = delete;

private:
    cpu_set_t saved_;
};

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

    void placement_data()
    {
        QTest::addColumn<int>("processors");  // the caller may run on
        QTest::addColumn<bool>("away");
        QTest::addColumn<bool>("besideCaller");  // the work may run on the caller's
        QTest::newRow("away, with room") << 2 << true << false;
        QTest::newRow("away, one processor: it runs there") << 1 << true << true;
        QTest::newRow("anywhere") << 2 << false << true;
    }

    // The work itself sees where it may run, so nothing of it runs on the
    // caller's processor when it was started away from it.
    void placement()
    {
        QFETCH(int, processors);
        QFETCH(bool, away);
        QFETCH(bool, besideCaller);
        if (ThreadProcessors().size() < static_cast<std::size_t>(processors))
            QSKIP("this machine gives the test fewer processors than the row needs");
        const KeptToProcessors kept(static_cast<std::size_t>(processors));
        const std::vector<int> callers = ThreadProcessors();
        std::vector<int> works;
        {
            korvessa::StartUpAhead ahead([&works] { works = ThreadProcessors(); },
                                         away ? korvessa::StartUpAhead::Placement::AwayFromCaller
                                              : korvessa::StartUpAhead::Placement::AnyProcessor);
        }
        QVERIFY(!works.empty());
        if (besideCaller) {
            QCOMPARE(works, callers);
        } else {
            // All of the caller's but the one it was on as it started the
            // thread, which moves under the test: any one of them.
            QCOMPARE(works.size(), callers.size() - 1);
            for (const int cpu : works)
                QVERIFY(std::find(callers.begin(), callers.end(), cpu) != callers.end());
        }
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
