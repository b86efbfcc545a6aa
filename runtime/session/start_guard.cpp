// SPDX-License-Identifier: MIT
#include "start_guard.h"

#include "displays.h"
#include "refusal.h"

#include <QGuiApplication>
#include <QScreen>
#include <QString>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <pthread.h>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace korvessa {
namespace {

#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
// What Qt 6.4 says where it cannot start a thread it needs, its only sign
// of it: it then waits for ever.
constexpr char kThreadNotStarted[] = "QThread::start: Thread creation error";
// What Qt 6.4's Wayland client says as its connection breaks, just before
// it ends the process with _exit(), which would lose what is held.
constexpr char kWaylandBroke[] = "The Wayland connection ";
#endif

// Whether the process could open one more file now.
bool DescriptorToSpare()
{
    const int spare = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
    if (spare >= 0)
        close(spare);
    return spare >= 0 || errno != EMFILE;
}

std::string Doing(StartStage stage)
{
    switch (stage) {
    case StartStage::Asking:
        return Say(Refusal::Asking);
    case StartStage::MakingApplication:
        return Say(Refusal::MakingApplication);
    case StartStage::MakingWindow:
        return Say(Refusal::MakingWindow);
    }
    return {};
}

// The plugin Qt loads for a request such as "wayland-egl:option".
std::string PluginName(const std::string& request)
{
    std::string name = request.substr(0, request.find_first_of(":;"));
    for (char& c : name)
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return name;
}

}  // namespace

StartGuard::StartGuard(const Asked& asked)
    : fatalWarnings_(asked.fatalWarnings), limit_(Clock::now() + kGuardLimit)
{
    current_ = this;
    passOn_ = qInstallMessageHandler(OnMessage);
    try {
        deadline_ = std::jthread([this](const std::stop_token& stop) { Watch(stop); });
    } catch (const std::system_error& error) {
        EndWithLine(ProgramLine(Say(Refusal::NoThread, {" (" + error.code().message() + ')'})));
    }
}

StartGuard::~StartGuard()
{
    deadline_.request_stop();
    if (deadline_.joinable())
        deadline_.join();
    const std::lock_guard lock(mutex_);
    for (const Held& message : held_)
        WriteLine(message.written);
}

void StartGuard::Enter(StartStage stage, const Platform& platform, const std::string& runtimeDir)
{
    const std::lock_guard lock(mutex_);
    stage_ = stage;
    platform_ = platform;
    runtimeDir_ = runtimeDir;
    holding_ = stage >= StartStage::MakingApplication;
}

void StartGuard::ApplicationCreated()
{
    // A platform such as linuxfb without its frame buffer starts with no
    // screen, and Qt aborts at the first window.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        EndWithLine(DisplayLine(Say(Refusal::NotStarted, {platform_.request})));
    // QT_SCALE_FACTOR is taken as it is: 0, nan or 1e9 leave Qt no pixel to
    // draw the window in, and it never shows. (A Wayland screen can be empty
    // for a moment at scale 1, before its compositor has said what it is.)
    const qreal scale = screen->devicePixelRatio();
    if (!(scale > 0 && std::isfinite(scale)) || (scale > 1 && screen->geometry().isEmpty()))
        EndWithLine(DisplayLine(Say(Refusal::NothingToDraw, {QString::number(scale).toStdString()})));
}

void StartGuard::End()
{
    if (std::exchange(ended_, true))
        return;
    deadline_.request_stop();
    if (deadline_.joinable())
        deadline_.join();
    PassOnHeld();
    qInstallMessageHandler(passOn_);
    current_ = nullptr;
}

void StartGuard::Watch(const std::stop_token& stop)
{
    // For whoever lists the process's threads, such as a test that it ends;
    // named from inside, which opens no file.
    pthread_setname_np(pthread_self(), "start guard");
    const auto never = [] { return false; };
    // The cause is looked for a little before the limit, so that asking the
    // display again ends in time.
    std::unique_lock lock(mutex_);
    wake_.wait_until(lock, stop, limit_ - kDisplayAnswer, never);
    if (stop.stop_requested())
        return;
    lock.unlock();
    const std::string line = LineAtLimit();
    lock.lock();
    wake_.wait_until(lock, stop, limit_, never);
    if (!stop.stop_requested())
        EndWithLine(line);
}

std::string StartGuard::LineAtLimit()
{
    if (!DescriptorToSpare())
        return DisplayLine(Say(Refusal::NoDescriptor));
    std::unique_lock lock(mutex_);
    const Platform platform = platform_;
    const std::string runtimeDir = runtimeDir_;
    const std::string doing = Doing(stage_);
    const bool onDisplay = platform.system != WindowSystem::Other && stage_ >= StartStage::MakingApplication;
    lock.unlock();
    const std::string limit = std::to_string(kStartLimit.count());
    if (!onDisplay)
        return DisplayLine(Say(Refusal::NotShown, {limit, doing}));
    switch (AskDisplay(platform, runtimeDir, limit_ - std::chrono::milliseconds(500))) {
    case Answer::Answers:
        return DisplayLine(Say(Refusal::NotShownAnswering, {limit, doing, Named(platform)}));
    case Answer::NoDescriptor:
        return DisplayLine(Say(Refusal::NoDescriptor));
    case Answer::Silent:
    case Answer::Gone:
        break;
    }
    return DisplayLine(Say(Refusal::StoppedAnswering, {Named(platform), doing}));
}

std::string StartGuard::FatalLine(const QString& text)
{
    if (!DescriptorToSpare())
        return DisplayLine(Say(Refusal::NoDescriptor));
    std::unique_lock lock(mutex_);
    const Platform platform = platform_;
    const std::string runtimeDir = runtimeDir_;
    const bool making = stage_ == StartStage::MakingApplication;
    const bool onDisplay = platform.system != WindowSystem::Other && stage_ >= StartStage::MakingApplication;
    const std::vector<Held> held = held_;
    lock.unlock();
    // Qt's X platform takes a display that has gone for one that answers
    // nothing, and gives up with a fatal message of its own.
    if (onDisplay && AskDisplay(platform, runtimeDir, Clock::now() + kDisplayAnswer) == Answer::Gone)
        return DisplayLine(Say(Refusal::Unreachable, {Named(platform)}));
    // Qt names the platform once it has started one. The loader's last word
    // on the plugin's file says why it did not load, where it says one (with
    // QT_DEBUG_PLUGINS=1, or where it could not open the file); else what Qt
    // said of its platform plugins.
    if (making && QGuiApplication::platformName().isEmpty()) {
        const std::string name = PluginName(platform.request);
        const std::string file = "/platforms/libq" + name + ".so";
        for (auto message = held.rbegin(); message != held.rend(); ++message) {
            if (message->text.find(file) != std::string::npos)
                return DisplayLine(Say(Refusal::PluginNotLoaded, {name, message->text}));
        }
        for (auto message = held.rbegin(); message != held.rend(); ++message) {
            if (message->category == "qt.qpa.plugin")
                return DisplayLine(Say(Refusal::NotStartedSaid, {platform.request, message->text}));
        }
        return DisplayLine(Say(Refusal::NotStarted, {platform.request}));
    }
    // The first paragraph: Qt follows some of its messages with advice.
    const qsizetype paragraph = text.indexOf(QLatin1String("\n\n"));
    return ProgramLine((paragraph < 0 ? text : text.left(paragraph)).toStdString());
}

void StartGuard::PassOnHeld()
{
    std::vector<Held> held;
    {
        const std::lock_guard lock(mutex_);
        if (!std::exchange(holding_, false) && held_.empty())
            return;
        held = std::exchange(held_, {});
    }
    for (const Held& message : held) {
        const QMessageLogContext context(message.file.c_str(), message.line, message.function.c_str(),
                                         message.category ? message.category->c_str() : nullptr);
        passOn_(message.type, context, QString::fromStdString(message.text));
    }
}

void StartGuard::OnMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    StartGuard& guard = *current_.load();
    if (type == QtFatalMsg)
        EndWithLine(guard.FatalLine(text));
#if QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    if (text.startsWith(QLatin1String(kThreadNotStarted))) {
        const qsizetype open = text.indexOf(u'(');
        EndWithLine(ProgramLine(Say(Refusal::NoThread, {open < 0 ? "" : ' ' + text.mid(open).toStdString()})));
    }
    if (text.startsWith(QLatin1String(kWaylandBroke)))
        EndWithLine(ProgramLine(text.toStdString()));
#endif
    {
        const std::lock_guard lock(guard.mutex_);
        if (guard.holding_ && !(guard.fatalWarnings_ && type == QtWarningMsg)) {
            guard.held_.push_back({type, context.file != nullptr ? context.file : "", context.line,
                                   context.function != nullptr ? context.function : "",
                                   context.category != nullptr ? std::optional<std::string>(context.category)
                                                               : std::nullopt,
                                   text.toStdString(), qFormatLogMessage(type, context, text).toStdString() + '\n'});
            return;
        }
    }
    guard.passOn_(type, context, text);
}

}  // namespace korvessa
