// SPDX-License-Identifier: MIT
#include "start_guard.h"

#include "asked.h"
#include "display_check.h"
#include "refusal.h"
#include "session_environment.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLibrary>
#include <QMessageLogContext>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <ctime>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace korvessa {
namespace {

using Clock = std::chrono::steady_clock;

// What Qt says where it cannot start a thread, as Qt 6.4 says it; Qt gives
// no other sign of it.
constexpr char kThreadNotStarted[] = "QThread::start: Thread creation error";

constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};

struct HeldMessage {
    QtMsgType type;
    const char* file;  // Qt's own constants, there for the life of the process
    int line;
    const char* function;
    std::optional<QByteArray> category;
    QString text;
    std::string written;  // as Qt would write it, for a crash to write
};

// Everything the guard knows, in one record. The lines are made before the
// stage that needs them begins, so that the deadline and a signal handler
// only write them.
struct GuardState {
    bool active = false;
    std::array<std::string, 3> stageLines;
    std::atomic<int> stage{0};
    std::string xNamed;
    std::string waylandNamed;
    std::string xGoneLine;
    std::string platformLine;  // where a platform of another kind does not start
    std::string slowLine;  // where a display answers for ever and the window never comes
    DisplaySocket xSocket;
    DisplaySocket waylandSocket;
    bool watchesX = false;
    std::atomic<const DisplaySocket*> watched{nullptr};  // the display the stage waits on
    std::string platformName;  // the plugin Qt loads first, for the line where it fails
    std::string platformNotStarted;
    std::string platformNamed;  // "the platform "eglfs"", as asked for
    std::string runtimeWarningsMark;
    bool holdWarnings = true;
    bool holding = false;

    std::mutex mutex;  // Qt's threads may say something too; the deadline waits on it
    std::condition_variable wake;
    bool ended = false;
    Clock::time_point limit;          // the start's last moment
    Clock::time_point stageDeadline;  // when the display is asked again, or the stage ends
    std::thread watchdog;
    std::optional<timer_t> timer;  // in its place, where no thread can be made
    struct sigaction previousAlarm {};
    sigset_t previousMask{};

    std::vector<HeldMessage> held;
    QtMessageHandler passOn = nullptr;
    std::array<struct sigaction, kCrashSignals.size()> previousCrash{};
};

GuardState g;

const std::string& CurrentLine()
{
    return g.stageLines[static_cast<std::size_t>(g.stage.load())];
}

Clock::time_point Deadline()
{
    return std::min(g.limit, g.stageDeadline);
}

// At a deadline: the start goes on, for another kXAnswer, where the display
// it waits on still answers; otherwise it ends with the stage's line. Only
// what a signal handler may do.
void AtDeadline()
{
    if (Clock::now() >= g.limit)
        EndWithLine(g.watched.load() != nullptr ? g.slowLine : CurrentLine());
    const DisplaySocket* display = g.watched.load();
    if (display == nullptr || g.stage.load() == static_cast<int>(StartStage::ProbingX))
        EndWithLine(CurrentLine());
    const DisplayAnswer answer = AskDisplay(*display, kXAnswer);
    if (answer == DisplayAnswer::Silent || answer == DisplayAnswer::Gone)
        EndWithLine(CurrentLine());
}

void Watch()
{
    // For whoever lists the process's threads, such as a test that it ends;
    // named from inside, which opens no file.
    pthread_setname_np(pthread_self(), "start guard");
    std::unique_lock lock(g.mutex);
    while (!g.ended) {
        if (g.wake.wait_until(lock, Deadline()) != std::cv_status::timeout || g.ended || Clock::now() < Deadline())
            continue;
        lock.unlock();
        AtDeadline();
        lock.lock();
        g.stageDeadline = Clock::now() + kXAnswer;
    }
}

void ArmTimer(Clock::time_point when);

void OnTimer(int)
{
    const int savedErrno = errno;
    AtDeadline();
    ArmTimer(Clock::now() + kXAnswer);
    errno = savedErrno;
}

// The deadline on a thread of its own, with every signal blocked there.
bool StartWatchdog()
{
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    bool started = true;
    try {
        g.watchdog = std::thread(Watch);
    } catch (const std::system_error&) {
        started = false;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    return started;
}

void ArmTimer(Clock::time_point when)
{
    if (!g.timer)
        return;
    // steady_clock is CLOCK_MONOTONIC.
    const auto at = std::chrono::duration_cast<std::chrono::nanoseconds>(std::min(when, g.limit).time_since_epoch());
    itimerspec value{};
    value.it_value.tv_sec = static_cast<time_t>(at.count() / 1'000'000'000);
    value.it_value.tv_nsec = static_cast<long>(at.count() % 1'000'000'000);
    timer_settime(*g.timer, TIMER_ABSTIME, &value, nullptr);
}

void StartTimer()
{
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGALRM;
    timer_t timer{};
    if (timer_create(CLOCK_MONOTONIC, &event, &timer) != 0)
        return;
    g.timer = timer;
    struct sigaction action {};
    action.sa_handler = OnTimer;
    sigemptyset(&action.sa_mask);
    sigaction(SIGALRM, &action, &g.previousAlarm);
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &alarm, &g.previousMask);
    ArmTimer(Deadline());
}

// Why the platform plugin Qt looked for did not load: what Qt said of its
// file while it looked, or else the loader's own words, which name the
// library that failed. Empty where it loads, or where no such plugin is
// installed.
std::string PluginLoadError()
{
    const QString file = QLatin1String("/platforms/libq") + QString::fromStdString(g.platformName) + QLatin1String(".so");
    {
        const std::lock_guard lock(g.mutex);
        for (const HeldMessage& message : g.held) {
            if (message.text.contains(file))
                return message.text.toStdString();
        }
    }
    for (const QString& folder : QCoreApplication::libraryPaths()) {
        if (!QFile::exists(folder + file))
            continue;
        QLibrary plugin(folder + file);
        if (plugin.load())
            return {};
        return plugin.errorString().toStdString();
    }
    return {};
}

std::string FatalLine(const QString& text)
{
    if (g.watchesX && AskDisplay(g.xSocket, kXAnswer) == DisplayAnswer::Gone)
        return g.xGoneLine;
    // Qt names the platform once it has started it.
    if (g.holding && QGuiApplication::platformName().isEmpty()) {
        const std::string error = PluginLoadError();
        if (!error.empty())
            return DisplayLine("the Qt platform plugin \"" + g.platformName + "\" cannot be loaded: " + error);
        return DisplayLine(g.platformNotStarted);
    }
    // The first paragraph: Qt follows some of its messages with advice.
    const qsizetype paragraph = text.indexOf(QLatin1String("\n\n"));
    return ProgramLine((paragraph < 0 ? text : text.left(paragraph)).toStdString());
}

void OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg)
        EndWithLine(FatalLine(text));
    if (text.startsWith(QLatin1String(kThreadNotStarted))) {
        const qsizetype open = text.indexOf(u'(');
        const QString why = open < 0 ? QString() : QLatin1String(" ") + text.mid(open);
        EndWithLine(ProgramLine("Qt could not start a thread it needs to show the window" + why.toStdString()));
    }
    if (!g.runtimeWarningsMark.empty() && text.contains(QString::fromStdString(g.runtimeWarningsMark)))
        return;
    {
        const std::lock_guard lock(g.mutex);
        if (g.holding && (type != QtWarningMsg || g.holdWarnings)) {
            g.held.push_back(
                {type, context.file, context.line, context.function,
                 context.category != nullptr ? std::optional<QByteArray>(context.category) : std::nullopt, text,
                 qFormatLogMessage(type, context, text).toLocal8Bit().toStdString() + '\n'});
            return;
        }
    }
    g.passOn(type, context, text);
}

void PassOnHeld()
{
    std::vector<HeldMessage> held;
    {
        const std::lock_guard lock(g.mutex);
        g.holding = false;
        held = std::exchange(g.held, {});
    }
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(message.file, message.line, message.function,
                                         message.category ? message.category->constData() : nullptr);
        g.passOn(message.type, context, message.text);
    }
}

std::size_t SignalIndex(int signal)
{
    std::size_t i = 0;
    while (i + 1 < kCrashSignals.size() && kCrashSignals[i] != signal)
        ++i;
    return i;
}

void OnCrash(int signal, siginfo_t* info, void*)
{
    const int savedErrno = errno;
    if ((signal == SIGSEGV || signal == SIGBUS) && g.watchesX && AskDisplay(g.xSocket, kXAnswer) == DisplayAnswer::Gone)
        EndWithLine(g.xGoneLine);
    // What Qt said on its way to the crash; the list is not locked, as the
    // crash may have come while it was.
    for (const HeldMessage& message : g.held)
        WriteLine(message.written);
    sigaction(signal, &g.previousCrash[SignalIndex(signal)], nullptr);
    errno = savedErrno;
    // A fault comes again once the handler returns; a signal sent comes again.
    if (info->si_code <= 0)
        raise(signal);
}

void CatchCrashes()
{
    struct sigaction action {};
    action.sa_sigaction = OnCrash;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i)
        sigaction(kCrashSignals[i], &action, &g.previousCrash[i]);
}

void RestoreCrashHandlers()
{
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i)
        sigaction(kCrashSignals[i], &g.previousCrash[i], nullptr);
}

// Ends the guard once the window has painted and the event loop is back.
class FirstFrame : public QObject {
public:
    FirstFrame(StartGuard& guard, QWidget& window) : QObject(&window), guard_(guard) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                guard_.End();
                deleteLater();
            });
        }
        return false;
    }

private:
    StartGuard& guard_;
};

// The name of the first plugin Qt loads for the request.
std::string FirstPlatform(const Asked& asked)
{
    std::string name = asked.platform.substr(0, asked.platform.find(';'));
    name = name.substr(0, name.find(':'));
    if (name.empty())
        return asked.waylandFirst ? "wayland" : "xcb";
    return name;
}

}  // namespace

StartGuard::StartGuard(const Asked& asked, const SessionEnvironment& session)
{
    g.active = true;
    g.ended = false;
    const bool display = !asked.systems.other;
    g.limit = Clock::now() + (display ? kSlowStartLimit : kPlatformLimit);
    g.stageDeadline = g.limit;
    g.stage = static_cast<int>(StartStage::ProbingX);
    g.platformName = FirstPlatform(asked);
    g.platformNotStarted = PlatformNotStarted(asked);
    g.platformNamed = "the platform \"" + asked.platform + '"';
    g.platformLine = DisplayLine(g.platformNamed + " did not start within " + std::to_string(kPlatformLimit.count()) + " s");
    g.stageLines.fill(g.platformLine);
    g.slowLine = DisplayLine("the window was not shown within " + std::to_string(kSlowStartLimit.count()) +
                             " s, though the display answers");
    g.runtimeWarningsMark = session.runtimeWarningsMark;
    g.holdWarnings = !asked.fatalWarnings;
    g.watchesX = display && !asked.x.empty();
    if (g.watchesX) {
        g.xNamed = NamedX(asked.x);
        g.xSocket = XSocketOf(asked.x);
        g.xGoneLine = DisplayLine(g.xNamed + " cannot be reached");
    }
    if (display && !asked.wayland.empty()) {
        g.waylandNamed = NamedWayland(asked.wayland);
        g.waylandSocket = WaylandSocketOf(asked.wayland, asked.runtimeDir);
    }
    g.passOn = qInstallMessageHandler(OnMessage);
    CatchCrashes();
    if (!StartWatchdog())
        StartTimer();
}

StartGuard::~StartGuard()
{
    End();
}

void StartGuard::Enter(StartStage stage, Waiting waiting)
{
    const std::string& named = waiting == Waiting::OnX ? g.xNamed : g.waylandNamed;
    const DisplaySocket* socket = nullptr;
    if (waiting != Waiting::OnPlatform)
        socket = waiting == Waiting::OnX ? &g.xSocket : &g.waylandSocket;
    std::string line;
    switch (stage) {
    case StartStage::ProbingX:
        line = DisplayLine(named + " did not answer within " + std::to_string(kXAnswer.count()) + " s");
        break;
    case StartStage::CreatingApplication:
        line = socket == nullptr ? g.platformLine
                                 : DisplayLine(named + " stopped answering while the application was being made");
        break;
    case StartStage::MakingWindow:
        line = socket == nullptr ? DisplayLine("the window was not shown within " + std::to_string(kPlatformLimit.count()) + " s")
                                 : DisplayLine(named + " stopped answering while the window was being made");
        break;
    }
    {
        const std::lock_guard lock(g.mutex);
        g.stageLines[static_cast<std::size_t>(stage)] = std::move(line);
        g.stage = static_cast<int>(stage);
        g.watched = socket;
        // A platform of another kind cannot be asked; it has until the limit.
        g.stageDeadline = socket == nullptr && stage != StartStage::ProbingX ? g.limit : Clock::now() + kXAnswer;
        g.holding = stage == StartStage::CreatingApplication;
    }
    g.wake.notify_one();
    ArmTimer(Deadline());
}

void StartGuard::ApplicationCreated(const std::string& notStarted)
{
    // A platform such as linuxfb without a frame buffer starts with no
    // screen, and Qt aborts at the first window.
    if (QGuiApplication::primaryScreen() == nullptr)
        EndWithLine(DisplayLine(notStarted));
    PassOnHeld();
}

void StartGuard::EndAtFirstFrame(QWidget& window)
{
    new FirstFrame(*this, window);
}

void StartGuard::End()
{
    if (!g.active)
        return;
    g.active = false;
    {
        const std::lock_guard lock(g.mutex);
        g.ended = true;
    }
    g.wake.notify_one();
    if (g.watchdog.joinable())
        g.watchdog.join();
    if (g.timer) {
        timer_delete(*g.timer);
        g.timer.reset();
        sigaction(SIGALRM, &g.previousAlarm, nullptr);
        pthread_sigmask(SIG_SETMASK, &g.previousMask, nullptr);
    }
    RestoreCrashHandlers();
    PassOnHeld();
    qInstallMessageHandler(g.passOn);
}

}  // namespace korvessa
