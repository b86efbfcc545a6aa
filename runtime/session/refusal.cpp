// SPDX-License-Identifier: MIT
#include "refusal.h"

#include <unistd.h>

namespace korvessa {
namespace {

std::string& ProgramName()
{
    static std::string name;
    return name;
}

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
    (void)!write(STDERR_FILENO, line.data(), line.size());
}

void EndWithLine(const std::string& line)
{
    WriteLine(line);
    _exit(1);
}

}  // namespace korvessa
