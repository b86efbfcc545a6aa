// SPDX-License-Identifier: MIT
#include "displays.h"

#include "addresses.h"
#include "refusal.h"

#include <X11/X.h>
#include <X11/Xauth.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvessa {
namespace {

// The fewest bits a pixel in which Qt draws the window's colours: at 15 and
// 16 they show as their nearest colours; at 8 Qt has no image format to draw
// in, and the window stays black until it crashes. (A screen as deep that
// looks its colours up in a palette is a thing of the past.)
constexpr unsigned kLeastDepth = 15;

// wl_display (object 1), request 0 "sync", 12 bytes, new callback 2: the
// compositor answers with the callback's done event.
constexpr std::uint32_t kWaylandSync[3] = {1, 12U << 16U, 2};

// A number of the X protocol, least significant byte first, as the setup
// asks; `whole` turns false where it lies past the end of the bytes.
unsigned Number(std::string_view bytes, std::size_t at, std::size_t size, bool& whole)
{
    unsigned value = 0;
    whole = whole && at + size <= bytes.size();
    for (std::size_t i = size; whole && i-- > 0;)
        value = value << 8U | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// A reply's length: 8 bytes, and as many 4-byte words again as those say.
std::size_t XReplyLength(std::string_view reply)
{
    bool whole = true;
    const unsigned words = Number(reply, 6, 2, whole);
    return whole ? 8 + 4 * std::size_t{words} : 8;
}

void Append(std::string& text, std::string_view bytes)
{
    text += bytes;
    text.resize((text.size() + 3) / 4 * 4, '\0');
}

// The connection setup that libxcb would send over this connection:
// protocol 11.0, with the MIT-MAGIC-COOKIE-1 that the authority file
// (XAUTHORITY) holds for the display, looked up as libxcb looks it up: by
// this machine's name for a local connection, by the address for another.
std::string XSetup(const sockaddr_storage& peer, std::string_view display)
{
    std::string number(display.substr(display.rfind(':') + 1));
    number = number.substr(0, number.find('.'));
    unsigned short family = FamilyLocal;
    std::string address;
    if (peer.ss_family == AF_INET || peer.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(peer).sin6_addr;
        const bool four = peer.ss_family == AF_INET || IN6_IS_ADDR_V4MAPPED(&v6);
        const char* bytes = peer.ss_family == AF_INET
                                ? reinterpret_cast<const char*>(&reinterpret_cast<const sockaddr_in&>(peer).sin_addr)
                                : reinterpret_cast<const char*>(&v6) + (four ? 12 : 0);
        address.assign(bytes, four ? 4 : 16);
        if (four ? address != std::string_view("\x7f\0\0\1", 4) : !IN6_IS_ADDR_LOOPBACK(&v6))
            family = four ? FamilyInternet : FamilyInternet6;
    }
    if (family == FamilyLocal) {
        char host[256] = {};
        gethostname(host, sizeof(host) - 1);
        address = host;
    }
    char name[] = "MIT-MAGIC-COOKIE-1";
    char* names[] = {name};
    int lengths[] = {static_cast<int>(sizeof(name) - 1)};
    Xauth* found = XauGetBestAuthByAddr(family, static_cast<unsigned short>(address.size()), address.data(),
                                        static_cast<unsigned short>(number.size()), number.data(), 1, names, lengths);
    const std::string authName = found != nullptr ? std::string(found->name, found->name_length) : "";
    const std::string authData = found != nullptr ? std::string(found->data, found->data_length) : "";
    XauDisposeAuth(found);
    std::string setup = {'l', 0, 11, 0, 0, 0};
    for (const std::size_t size : {authName.size(), authData.size(), std::size_t{0}}) {
        setup += static_cast<char>(size & 0xFFU);
        setup += static_cast<char>(size >> 8U);
    }
    Append(setup, authName);
    Append(setup, authData);
    return setup;
}

// The screen that an X display name such as ":0.1" asks for, after the
// display's number; 0 where it names none. Null where the part after the
// point, which `written` is set to, is no number that any display could have.
std::optional<unsigned> ScreenNamed(std::string_view display, std::string_view& written)
{
    const std::string_view after = display.substr(display.rfind(':') + 1);
    const std::size_t point = after.find('.');
    if (point == std::string_view::npos)
        return 0U;
    written = after.substr(point + 1);
    unsigned screen = 0;
    const char* end = written.data() + written.size();
    const auto result = std::from_chars(written.data(), end, screen);
    if (result.ec != std::errc() || result.ptr != end)
        return std::nullopt;
    return screen;
}

// Why the X display, whose reply to the setup this is, cannot show the
// window: it does not let the program in, lacks the screen asked for, or
// that screen is too shallow. Empty where it can.
std::string JudgeX(std::string_view reply, const Platform& platform)
{
    bool whole = true;
    const auto number = [&](std::size_t at, std::size_t size) { return Number(reply, at, size, whole); };
    const std::string named = Named(platform);
    if (const unsigned status = number(0, 1); status != 1) {
        // Failed, with its reason's length in byte 1; or Authenticate, all reason.
        std::string reason(reply.substr(8, status == 0 ? number(1, 1) : std::string_view::npos));
        reason = reason.substr(0, reason.find_last_not_of(std::string_view("\0\n ", 3)) + 1);
        return Say(Refusal::Rejected, {named, reason});
    }
    std::string_view written;
    const std::optional<unsigned> wanted = ScreenNamed(platform.display, written);
    // Qt takes a screen the display lacks for one it has, and crashes.
    if (!wanted || *wanted >= number(28, 1))
        return Say(Refusal::NoScreen, {named, written});
    // The vendor's name, the pixmap formats, then each screen and its depths
    // and visuals.
    std::size_t at = 40 + (number(24, 2) + 3) / 4 * 4 + 8 * std::size_t{number(29, 1)};
    for (unsigned screen = 0; screen < *wanted && whole; ++screen) {
        const unsigned depths = number(at + 39, 1);
        at += 40;
        for (unsigned depth = 0; depth < depths && whole; ++depth)
            at += 8 + 24 * std::size_t{number(at + 2, 2)};
    }
    const unsigned depth = number(at + 38, 1);
    if (!whole)
        return Say(Refusal::Unreachable, {named});
    if (depth < kLeastDepth)
        return Say(Refusal::TooFewColours, {named, std::to_string(depth)});
    return {};
}

// Asks the X display for its setup, and judges the reply.
std::string AskX(const Platform& platform, Clock::time_point until, Answer& answer)
{
    SocketProbe probe(XEndpoints(platform.display), until);
    const std::optional<std::string> reply = probe.Ask(XSetup(probe.Peer(), platform.display), XReplyLength);
    answer = probe.State();
    return reply ? JudgeX(*reply, platform) : std::string();
}

std::string Problem(const Platform& platform, Answer answer)
{
    switch (answer) {
    case Answer::Answers:
        return {};
    case Answer::Silent:
        return Say(Refusal::Silent, {Named(platform), std::to_string(kDisplayAnswer.count())});
    case Answer::Gone:
        return Say(Refusal::Unreachable, {Named(platform)});
    case Answer::NoDescriptor:
        return Say(Refusal::NoDescriptor);
    }
    return {};
}

}  // namespace

std::string Named(const Platform& platform)
{
    switch (platform.system) {
    case WindowSystem::X:
        return Say(Refusal::XDisplay, {platform.display});
    case WindowSystem::Wayland:
        return Say(Refusal::WaylandDisplay, {platform.display});
    case WindowSystem::Other:
        break;
    }
    return Say(Refusal::Platform, {platform.request});
}

Answer AskDisplay(const Platform& platform, const std::string& runtimeDir, Clock::time_point until)
{
    switch (platform.system) {
    case WindowSystem::X: {
        Answer answer = Answer::Gone;
        (void)AskX(platform, until, answer);
        return answer;
    }
    case WindowSystem::Wayland: {
        SocketProbe probe(WaylandEndpoints(platform.display, runtimeDir), until);
        (void)probe.Ask(std::string_view(reinterpret_cast<const char*>(kWaylandSync), sizeof(kWaylandSync)));
        return probe.State();
    }
    case WindowSystem::Other:
        break;
    }
    return Answer::Gone;
}

PlatformChoice ChoosePlatform(const std::vector<Platform>& platforms, const std::string& runtimeDir)
{
    std::string problems;
    for (auto platform = platforms.begin(); platform != platforms.end(); ++platform) {
        if (platform->system == WindowSystem::Other) {
            // Qt is given this one and those after it, to try in turn.
            std::string request;
            for (auto rest = platform; rest != platforms.end(); ++rest)
                request += (request.empty() ? "" : ";") + rest->request;
            return {.request = request, .problem = {}, .platform = *platform};
        }
        const Clock::time_point until = Clock::now() + kDisplayAnswer;
        Answer answer = Answer::Gone;
        std::string problem;
        if (platform->display.empty())
            problem = Say(Refusal::NotSet, {platform->system == WindowSystem::X ? "DISPLAY" : "WAYLAND_DISPLAY"});
        else if (platform->system == WindowSystem::X)
            problem = AskX(*platform, until, answer);
        else
            answer = AskDisplay(*platform, runtimeDir, until);
        if (problem.empty())
            problem = Problem(*platform, answer);
        if (problem.empty())
            return {.request = platform->request, .problem = {}, .platform = *platform};
        problems = problems.empty() ? problem : Say(Refusal::Either, {problems, problem});
    }
    return {.request = {}, .problem = problems, .platform = {}};
}

}  // namespace korvessa
