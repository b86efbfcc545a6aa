// SPDX-License-Identifier: MIT
#include "refusal.h"

#include <array>
#include <unistd.h>
#include <utility>

namespace korvessa {
namespace {

// Looked up by key, so the order of the entries is free. A blank is one digit after a percent
// sign, and its number picks the argument: callers pass them in the order of the numbers, not of
// the sentence.
constexpr auto kTexts = std::to_array<std::pair<Refusal, std::string_view>>({
    {Refusal::Line, "%0 needs a graphical display, but %1."},
    {Refusal::Said, "%0: %1"},
    {Refusal::Either, "%1, and %2"},
    {Refusal::NotSet, "%1 is not set"},
    {Refusal::XDisplay, "the X display \"%1\""},
    {Refusal::WaylandDisplay, "the Wayland display \"%1\""},
    {Refusal::Platform, "the platform \"%1\""},
    {Refusal::Unreachable, "%1 cannot be reached"},
    {Refusal::Silent, "%1 did not answer within %2 s"},
    {Refusal::Rejected, "%1 refused the connection: %2"},
    {Refusal::NoScreen, "%1 has no screen %2"},
    {Refusal::TooFewColours, "the screen of %1 cannot show the window's colours at %2 bits a pixel"},
    {Refusal::NoDescriptor, "the program has no file descriptor to spare"},
    {Refusal::FewDescriptors, "it may open only %1 files at once, and needs %2 to start"},
    {Refusal::NotStarted, "the platform \"%1\" cannot be started"},
    {Refusal::NotStartedSaid, "the platform \"%1\" cannot be started: %2"},
    {Refusal::PluginNotLoaded, "the Qt platform plugin \"%1\" cannot be loaded: %2"},
    {Refusal::NothingToDraw, "a scale of %1 leaves nothing of the screen to draw on"},
    {Refusal::StoppedAnswering, "%1 stopped answering while %2"},
    {Refusal::NotShown, "the window was not shown within %1 s: %2 did not finish"},
    {Refusal::NotShownAnswering, "the window was not shown within %1 s: %2 did not finish, though %3 answers"},
    {Refusal::NoThread, "no thread could be started to show the window%1"},
    {Refusal::NoScreenReader, "the screen reader cannot be reached: %1 \"%2\" did not answer within %3 s"},
    {Refusal::Asking, "asking the session's buses and displays"},
    {Refusal::MakingApplication, "making the application object"},
    {Refusal::MakingWindow, "making the window"},
});

std::string& ProgramName()
{
    static std::string name;
    return name;
}

// The text on one line: line breaks as spaces, none at the end.
std::string OneLine(std::string text)
{
    // Reasons can carry text from outside, such as an X server's refusal, and that may hold line
    // breaks of its own. Where nothing but spaces is left, find_last_not_of gives npos, which plus
    // 1 wraps to 0: the result is the newline alone.
    for (char& c : text)
        c = c == '\n' ? ' ' : c;
    return text.substr(0, text.find_last_not_of(' ') + 1) + '\n';
}

}  // namespace

std::string Say(Refusal text, std::initializer_list<std::string_view> blanks)
{
    std::string_view form;
    // Runs through the whole table without an early end; a value with no entry leaves `form`
    // empty, and so the result.
    for (const auto& [which, words] : kTexts)
        form = which == text ? words : form;
    std::string said;
    for (std::size_t i = 0; i < form.size(); ++i) {
        // A percent sign with no digit after it, or at the very end, is no blank and is copied as
        // it stands. Only `form` is scanned, never what fills it, so a "%2" inside a display's
        // name stays as written and one Say can safely be a blank of another.
        const std::size_t blank = i + 1 < form.size() && form[i] == '%' ? std::string_view("0123456789").find(form[i + 1])
                                                                        : std::string_view::npos;
        if (blank == std::string_view::npos) {
            said += form[i];
            continue;
        }
        ++i;
        // %1 takes blanks.begin()[0]. A blank with no argument vanishes: NoThread with none given
        // ends at "show the window".
        if (blank == 0)
            said += ProgramName();
        else if (blank <= blanks.size())
            said += blanks.begin()[blank - 1];
    }
    return said;
}

void NameRefusingProgram(std::string_view program)
{
    // Copied, so the caller's text need not outlive the call. No lock guards it, so it has to come
    // before another thread makes a line.
    ProgramName() = program;
}

std::string DisplayLine(std::string_view reason)
{
    return OneLine(Say(Refusal::Line, {reason}));
}

std::string ProgramLine(std::string_view text)
{
    return OneLine(Say(Refusal::Said, {text}));
}

void WriteLine(const std::string& line)
{
    // A short or failed write leaves nothing better to do.
    (void)!write(STDERR_FILENO, line.data(), line.size());
}

void EndWithLine(const std::string& line)
{
    WriteLine(line);
    // Unlike exit, this runs no atexit handlers or static destructors, which other threads could
    // still depend on. The line is already out, as write keeps no buffer in the process.
    _exit(1);
}

}  // namespace korvessa
