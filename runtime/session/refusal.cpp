// SPDX-License-Identifier: MIT
#include "refusal.h"

#include <QByteArray>
#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <csignal>
#include <mutex>
#include <unistd.h>
#include <utility>
#include <vector>

namespace korvessa {
namespace {

std::string& ProgramName()
{
    static std::string name;
    return name;
}

std::string LineFor(std::string_view reason)
{
    std::string line = ProgramName();
    line += " needs a graphical display, but ";
    line += reason;
    line += ".\n";
    return line;
}

// write(2) alone, as a signal handler may use it; a short or failed write
// leaves nothing better to do.
void WriteLine(const std::string& line)
{
    (void)!write(STDERR_FILENO, line.data(), line.size());
}

// The lines of a deadline and of a crash, ready before the signal can come.
std::string g_alarmLine;
std::string g_crashLine;

void OnSignal(int signal)
{
    WriteLine(signal == SIGALRM ? g_alarmLine : g_crashLine);
    _exit(1);
}

// Has `signal` end the process with the line; `previous` keeps what it did before.
void EndOnSignal(int signal, struct sigaction& previous)
{
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, &previous);
}

struct sigaction g_previousAlarm {};
struct sigaction g_previousSegv {};
struct sigaction g_previousBus {};

// The context's texts are Qt's own constants, there for the life of the
// process; the category is copied all the same.
struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    QByteArray category;
    QString text;
};

std::string g_failureReason;
std::mutex g_heldMutex;  // Qt's threads may say something too
std::vector<HeldMessage> g_held;
QtMessageHandler g_passOn = nullptr;

// Qt's own words, "QThread::start: Thread creation error (Resource
// temporarily unavailable)", where a thread it needs cannot be made.
constexpr char kThreadNotStarted[] = "QThread::start: Thread creation error";

void HoldOrRefuse(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg)
        Refuse(g_failureReason);
    if (text.startsWith(QLatin1String(kThreadNotStarted))) {
        const qsizetype open = text.indexOf(u'(');
        const QString why = open < 0 ? QString() : text.mid(open + 1).chopped(1);
        Refuse("Qt cannot start a thread it needs to read the display (" + why.toStdString() + ")");
    }
    const std::lock_guard lock(g_heldMutex);
    g_held.push_back({type, context.file, context.line, context.function, QByteArray(context.category), text});
}

}  // namespace

void NameRefusingProgram(std::string_view program)
{
    ProgramName() = program;
}

void Refuse(std::string_view reason)
{
    WriteLine(LineFor(reason));
    _exit(1);
}

RefusalDeadline::RefusalDeadline(unsigned seconds, std::string_view reason)
{
    g_alarmLine = LineFor(reason);
    EndOnSignal(SIGALRM, g_previousAlarm);
    alarm(seconds);
}

RefusalDeadline::~RefusalDeadline()
{
    alarm(0);
    sigaction(SIGALRM, &g_previousAlarm, nullptr);
}

QtFailuresRefused::QtFailuresRefused(std::string reason)
{
    g_crashLine = LineFor(reason);
    EndOnSignal(SIGSEGV, g_previousSegv);
    EndOnSignal(SIGBUS, g_previousBus);
    g_failureReason = std::move(reason);
    g_held.clear();
    g_passOn = qInstallMessageHandler(HoldOrRefuse);
}

QtFailuresRefused::~QtFailuresRefused()
{
    qInstallMessageHandler(g_passOn);
    sigaction(SIGSEGV, &g_previousSegv, nullptr);
    sigaction(SIGBUS, &g_previousBus, nullptr);
    std::vector<HeldMessage> held;
    {
        const std::lock_guard lock(g_heldMutex);
        held = std::exchange(g_held, {});
    }
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(message.file, message.line, message.function, message.category.constData());
        g_passOn(message.type, context, message.text);
    }
}

}  // namespace korvessa
