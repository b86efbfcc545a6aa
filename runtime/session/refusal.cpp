// SPDX-License-Identifier: MIT
#include "refusal.h"

#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace korvessa {
namespace {

std::string& ProgramName()
{
    static std::string name;
    return name;
}

// Where the lines go: stderr, or the stderr the program was given while
// descriptor 2 is captured.
std::atomic<int> g_lineDescriptor{STDERR_FILENO};

}  // namespace

void NameRefusingProgram(std::string_view program)
{
    ProgramName() = program;
}

std::string DisplayLine(std::string_view reason)
{
    return ProgramName() + " needs a graphical display, but " + std::string(reason) + ".\n";
}

std::string ProgramLine(std::string_view text)
{
    std::string line = ProgramName() + ": ";
    for (const char c : text)
        line += c == '\n' ? ' ' : c;
    while (line.ends_with(' '))
        line.pop_back();
    return line + '\n';
}

void WriteLine(const std::string& line)
{
    // write(2) alone, as a signal handler may use it; a short or failed
    // write leaves nothing better to do.
    (void)!write(g_lineDescriptor.load(), line.data(), line.size());
}

void EndWithLine(const std::string& line)
{
    WriteLine(line);
    _exit(1);
}

CapturedStandardError::CapturedStandardError()
{
    if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ >= 0 && dup2(pipe_[1], STDERR_FILENO) < 0) {
        close(saved_);
        saved_ = -1;
    }
    if (saved_ < 0)
        return;
    g_lineDescriptor = saved_;
}

CapturedStandardError::~CapturedStandardError()
{
    if (saved_ >= 0) {
        dup2(saved_, STDERR_FILENO);
        g_lineDescriptor = STDERR_FILENO;
        close(saved_);
    }
    for (const int end : pipe_) {
        if (end >= 0)
            close(end);
    }
}

std::string CapturedStandardError::Take()
{
    std::string text;
    char buffer[512];
    ssize_t got = 0;
    while (pipe_[0] >= 0 && (got = read(pipe_[0], buffer, sizeof(buffer))) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

}  // namespace korvessa
