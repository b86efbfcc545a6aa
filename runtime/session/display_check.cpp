// SPDX-License-Identifier: MIT
#include "display_check.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>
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
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    XDisplayVerdict verdict;
    verdict.reached = xcb_connection_has_error(connection) == 0;
    std::string_view written;
    const std::optional<unsigned> screenNumber = ScreenNamed(display, written);
    if (!verdict.reached) {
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

bool SetPath(sockaddr_un& address, std::string_view path, bool abstract)
{
    address.sun_family = AF_UNIX;
    const std::size_t start = abstract ? 1 : 0;
    if (start + path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path + start, path.data(), path.size());
    return true;
}

enum class WaylandAnswer { Answers, Silent, Unreachable };

// Where libwayland-client looks: an absolute path as it is, any other name
// in XDG_RUNTIME_DIR. A compositor that takes the connection answers the
// display's first request, a sync, with the callback's done event.
WaylandAnswer ProbeWayland(const std::string& display, const std::string& runtimeDir)
{
    std::string path = display;
    if (path.front() != '/') {
        if (runtimeDir.empty())
            return WaylandAnswer::Unreachable;
        path = runtimeDir + '/' + path;
    }
    sockaddr_un address{};
    if (!SetPath(address, path, false))
        return WaylandAnswer::Unreachable;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return WaylandAnswer::Unreachable;
    WaylandAnswer answer = WaylandAnswer::Unreachable;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
        // wl_display (object 1), request 0 "sync", 12 bytes, new callback 2.
        const std::uint32_t sync[] = {1, 12U << 16U, 2};
        pollfd readable{.fd = fd, .events = POLLIN, .revents = 0};
        char reply[12];
        if (send(fd, sync, sizeof(sync), MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof(sync))) {
            const int ready = poll(&readable, 1, static_cast<int>(std::chrono::milliseconds(kWaylandAnswer).count()));
            if (ready == 0)
                answer = WaylandAnswer::Silent;
            else if (ready == 1 && recv(fd, reply, sizeof(reply), MSG_DONTWAIT) > 0)
                answer = WaylandAnswer::Answers;
        }
    }
    close(fd);
    return answer;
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

DisplayChoice ChooseDisplay(const Asked& asked)
{
    if (asked.systems.other)
        return {};
    XDisplayVerdict x;
    if (!asked.x.empty()) {
        x = JudgeXDisplay(asked.x);
        if (x.problem.empty()) {
            // Qt would wait for ever on a Wayland display it tries first
            // that takes the connection and never answers.
            const bool waylandSilent = !asked.wayland.empty() && asked.waylandFirst &&
                                       ProbeWayland(asked.wayland, asked.runtimeDir) == WaylandAnswer::Silent;
            return {.problem = {}, .onX = waylandSilent};
        }
    }
    if (!asked.wayland.empty()) {
        switch (ProbeWayland(asked.wayland, asked.runtimeDir)) {
        case WaylandAnswer::Answers:
            return {};
        case WaylandAnswer::Silent:
            if (!x.reached)
                return {.problem = NamedWayland(asked.wayland) + " did not answer within " +
                                   std::to_string(kWaylandAnswer.count()) + " s",
                        .onX = false};
            break;
        case WaylandAnswer::Unreachable:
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

XDisplaySockets XSocketsOf(const std::string& display)
{
    // libxcb's local displays: ":N", "unix:N", with an optional ".screen",
    // found at the abstract socket first, then at the path.
    XDisplaySockets sockets;
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos)
        return sockets;
    const std::string_view host = std::string_view(display).substr(0, colon);
    if (!host.empty() && host != "unix")
        return sockets;
    std::string_view number = std::string_view(display).substr(colon + 1);
    number = number.substr(0, number.find('.'));
    if (number.empty())
        return sockets;
    const std::string path = "/tmp/.X11-unix/X" + std::string(number);
    sockets.local = SetPath(sockets.abstract, path, true) && SetPath(sockets.path, path, false);
    return sockets;
}

bool XDisplayGone(const XDisplaySockets& sockets)
{
    if (!sockets.local)
        return false;
    const auto gone = [](const sockaddr_un& address, socklen_t size) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const bool refused =
            connect(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0 && (errno == ECONNREFUSED || errno == ENOENT);
        close(fd);
        return refused;
    };
    const auto abstractSize = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 +
                                                      std::strlen(sockets.abstract.sun_path + 1));
    return gone(sockets.abstract, abstractSize) && gone(sockets.path, sizeof(sockets.path));
}

}  // namespace korvessa
