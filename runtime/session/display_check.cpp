// SPDX-License-Identifier: MIT
#include "display_check.h"

#include "refusal.h"

#include <xcb/xcb.h>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <netdb.h>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace korvessa {
namespace {

// The fewest bits a pixel in which Qt draws the window's colours: at 15 and
// 16 they show as their nearest colours; at 8 Qt has no image format to draw
// in, and the window stays black until it crashes.
constexpr int kLeastDepth = 15;

std::string Quoted(std::string_view text)
{
    return '"' + std::string(text) + '"';
}

// The screen that an X display name such as ":0.1" asks for, after the
// display's number; 0 where it names none. Null where the part after the
// point, which `written` is set to, is no number that any display could have.
std::optional<unsigned> ScreenNamed(std::string_view display, std::string_view& written)
{
    const std::size_t colon = display.rfind(':');
    const std::string_view after = colon == std::string_view::npos ? display : display.substr(colon + 1);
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

// Whether the screen's default visual, which Qt draws the window in, holds
// true colours; the other kinds look them up in a palette Qt does not fill.
bool HoldsTrueColour(const xcb_screen_t& screen)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(&screen); depths.rem > 0; xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0; xcb_visualtype_next(&visuals)) {
            if (visuals.data->visual_id == screen.root_visual)
                return visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR ||
                       visuals.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
        }
    }
    return false;
}

struct XDisplayVerdict {
    bool reached = false;
    std::string problem;  // empty where the window can show there
};

// Whether Qt can show the window on the X display: that it can be reached,
// has the screen asked for, and that screen shows the window's colours.
XDisplayVerdict JudgeXDisplay(const std::string& display)
{
    // libxcb writes a server's reason for refusing the connection to stderr.
    std::string refusal;
    xcb_connection_t* connection = nullptr;
    {
        CapturedStandardError captured;
        connection = xcb_connect(display.c_str(), nullptr);
        refusal = captured.Take();
    }
    while (!refusal.empty() && std::isspace(static_cast<unsigned char>(refusal.back())) != 0)
        refusal.pop_back();
    XDisplayVerdict verdict;
    verdict.reached = xcb_connection_has_error(connection) == 0;
    std::string_view written;
    const std::optional<unsigned> screenNumber = ScreenNamed(display, written);
    if (!verdict.reached && !refusal.empty()) {
        verdict.reached = true;  // it answered, and knows best what is missing
        for (char& c : refusal)
            c = c == '\n' ? ' ' : c;
        verdict.problem = NamedX(display) + " refused the connection: " + refusal;
    } else if (!verdict.reached) {
        verdict.problem = NamedX(display) + " cannot be reached";
    } else if (!screenNumber ||
               *screenNumber >= static_cast<unsigned>(xcb_setup_roots_length(xcb_get_setup(connection)))) {
        // Qt takes a screen the display lacks for one it has, and crashes.
        verdict.problem = NamedX(display) + " has no screen " + std::string(written);
    } else {
        auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (unsigned i = 0; i < *screenNumber; ++i)
            xcb_screen_next(&screens);
        const xcb_screen_t& screen = *screens.data;
        if (screen.root_depth < kLeastDepth || !HoldsTrueColour(screen))
            verdict.problem = "the screen of " + NamedX(display) + " cannot show the window's colours at " +
                              std::to_string(screen.root_depth) + " bits a pixel";
    }
    xcb_disconnect(connection);
    return verdict;
}

// Adds a Unix socket's address: a path, or with `abstract` a name in the
// abstract namespace.
void AddUnix(DisplaySocket& display, std::string_view path, bool abstract)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t start = abstract ? 1 : 0;
    if (path.empty() || start + path.size() >= sizeof(address.sun_path) || display.count == 2)
        return;
    std::memcpy(address.sun_path + start, path.data(), path.size());
    std::memcpy(&display.addresses[display.count], &address, sizeof(address));
    display.sizes[display.count] = static_cast<socklen_t>(abstract ? offsetof(sockaddr_un, sun_path) + 1 + path.size()
                                                                    : sizeof(address));
    ++display.count;
}

int Milliseconds(std::chrono::milliseconds bound)
{
    return static_cast<int>(bound.count());
}

enum class Connected { Yes, Refused, Unknown };

// A non-blocking connection to the address, within the bound.
Connected ConnectWithin(int fd, const sockaddr_storage& address, socklen_t size, std::chrono::milliseconds bound)
{
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), size) == 0)
        return Connected::Yes;
    if (errno == ECONNREFUSED || errno == ENOENT)
        return Connected::Refused;
    if (errno != EINPROGRESS && errno != EAGAIN)
        return Connected::Unknown;
    pollfd writable{.fd = fd, .events = POLLOUT, .revents = 0};
    if (poll(&writable, 1, Milliseconds(bound)) != 1)
        return Connected::Unknown;
    int error = 0;
    socklen_t length = sizeof(error);
    if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return Connected::Unknown;
    if (error == 0)
        return Connected::Yes;
    return error == ECONNREFUSED || error == ENOENT ? Connected::Refused : Connected::Unknown;
}

// Why no display that was asked for could be used, had none answered.
std::string NoneReached(const Asked& asked)
{
    if (!asked.x.empty() && !asked.wayland.empty())
        return "neither " + NamedX(asked.x) + " nor " + NamedWayland(asked.wayland) + " can be reached";
    if (!asked.x.empty())
        return NamedX(asked.x) + " cannot be reached";
    if (!asked.wayland.empty())
        return NamedWayland(asked.wayland) + " cannot be reached";
    if (!asked.systems.wayland)
        return "DISPLAY is not set";
    if (!asked.systems.x11)
        return "WAYLAND_DISPLAY is not set";
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
}

}  // namespace

std::string NamedX(const std::string& display)
{
    return "the X display " + Quoted(display);
}

std::string NamedWayland(const std::string& display)
{
    return "the Wayland display " + Quoted(display);
}

DisplayChoice ChooseDisplay(const Asked& asked, const std::function<void()>& beforeX)
{
    if (asked.systems.other)
        return {};
    std::optional<DisplayAnswer> wayland;
    const auto askWayland = [&] {
        if (!wayland)
            wayland = AskDisplay(WaylandSocketOf(asked.wayland, asked.runtimeDir), kWaylandAnswer);
        return *wayland;
    };
    // Qt would wait for ever on a Wayland display it tries first that takes
    // the connection and never answers.
    if (!asked.wayland.empty() && asked.waylandFirst && askWayland() == DisplayAnswer::Answers)
        return {};
    XDisplayVerdict x;
    if (!asked.x.empty()) {
        beforeX();
        x = JudgeXDisplay(asked.x);
        if (x.problem.empty())
            return {.problem = {}, .onX = wayland == DisplayAnswer::Silent};
    }
    if (!asked.wayland.empty()) {
        switch (askWayland()) {
        case DisplayAnswer::Answers:
            return {};
        case DisplayAnswer::Silent:
            if (!x.reached)
                return {.problem = NamedWayland(asked.wayland) + " did not answer within " +
                                   std::to_string(kWaylandAnswer.count()) + " s",
                        .onX = false};
            break;
        case DisplayAnswer::Gone:
        case DisplayAnswer::Unknown:
            break;
        }
    }
    // An X display that answers knows better than the rest what is missing.
    return {.problem = x.reached ? x.problem : NoneReached(asked), .onX = false};
}

std::string PlatformNotStarted(const Asked& asked)
{
    if (asked.systems.other)
        return "the platform " + Quoted(asked.platform) + " cannot be started";
    return NoneReached(asked);
}

DisplaySocket XSocketOf(const std::string& display)
{
    DisplaySocket socket;
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos)
        return socket;
    const std::string host = display.substr(0, colon);
    std::string number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    unsigned value = 0;
    const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
    if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size() || value > 59535)
        return socket;
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + number;
        AddUnix(socket, path, true);
        AddUnix(socket, path, false);
        return socket;
    }
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(6000 + value).c_str(), &hints, &found) != 0)
        return socket;
    for (const addrinfo* address = found; address != nullptr && socket.count < 2; address = address->ai_next) {
        std::memcpy(&socket.addresses[socket.count], address->ai_addr, address->ai_addrlen);
        socket.sizes[socket.count] = address->ai_addrlen;
        ++socket.count;
    }
    freeaddrinfo(found);
    return socket;
}

DisplaySocket WaylandSocketOf(const std::string& display, const std::string& runtimeDir)
{
    DisplaySocket socket;
    socket.wayland = true;
    if (display.front() == '/')
        AddUnix(socket, display, false);
    else if (!runtimeDir.empty())
        AddUnix(socket, runtimeDir + '/' + display, false);
    return socket;
}

DisplayAnswer AskDisplay(const DisplaySocket& display, std::chrono::milliseconds bound)
{
    // An X connection setup, least significant byte first, protocol 11.0,
    // with no authorisation: a server answers it, if only to refuse it.
    static constexpr unsigned char kXSetup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // wl_display (object 1), request 0 "sync", 12 bytes, new callback 2;
    // the compositor answers with the callback's done event.
    static constexpr std::uint32_t kWaylandSync[3] = {1, 12U << 16U, 2};
    const void* request = display.wayland ? static_cast<const void*>(kWaylandSync) : kXSetup;
    if (display.count == 0)
        return DisplayAnswer::Unknown;
    for (int i = 0; i < display.count; ++i) {
        const int fd = socket(display.addresses[i].ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            return DisplayAnswer::Unknown;
        const Connected connected = ConnectWithin(fd, display.addresses[i], display.sizes[i], bound);
        if (connected == Connected::Refused) {
            close(fd);
            continue;
        }
        DisplayAnswer answer = DisplayAnswer::Unknown;
        if (connected == Connected::Yes && send(fd, request, 12, MSG_NOSIGNAL) == 12) {
            pollfd readable{.fd = fd, .events = POLLIN, .revents = 0};
            const int ready = poll(&readable, 1, Milliseconds(bound));
            char reply[1];
            if (ready == 0)
                answer = DisplayAnswer::Silent;
            else if (ready == 1)
                answer = recv(fd, reply, sizeof(reply), MSG_DONTWAIT) > 0 ? DisplayAnswer::Answers : DisplayAnswer::Gone;
        }
        close(fd);
        return answer;
    }
    return DisplayAnswer::Gone;
}

}  // namespace korvessa
