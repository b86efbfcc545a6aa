// SPDX-License-Identifier: MIT
#include "display_check.h"

#include "refusal.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace korvessa {
namespace {

// Long enough for a display forwarded over a slow link to answer.
constexpr unsigned kAnswerSeconds = 5;

// The fewest bits a pixel in which Qt draws the window's colours: at 15 and
// 16 they show as their nearest colours; at 8 Qt has no image format to draw
// in, and the window stays black until it crashes.
constexpr int kLeastDepth = 15;

// The value after a Qt option on the command line, which Qt takes with one
// dash or two: "-platform offscreen", "--display :1".
const char* QtOption(int argc, char** argv, std::string_view name)
{
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with("--"))
            arg.remove_prefix(1);
        if (arg.size() == name.size() + 1 && arg.front() == '-' && arg.substr(1) == name)
            return argv[i + 1];
    }
    return nullptr;
}

const char* NonEmptyEnv(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

std::string Quoted(std::string_view text)
{
    return '"' + std::string(text) + '"';
}

struct WindowSystems {
    bool x11 = false;
    bool wayland = false;
    bool other = false;  // a platform of another kind, which Qt alone can judge
};

// Qt tries each name of a list such as "wayland;xcb" in turn, in any case;
// options follow a name after a colon. No request means Qt's default, X or
// Wayland. A request that names nothing, such as ";", counts as another kind.
WindowSystems Requested(std::string_view request)
{
    if (request.empty())
        return {.x11 = true, .wayland = true};
    WindowSystems systems;
    bool named = false;
    while (!request.empty()) {
        const std::size_t end = request.find(';');
        std::string name(request.substr(0, end));
        name.resize(std::min(name.size(), name.find(':')));
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (name == "xcb")
            systems.x11 = true;
        else if (name.starts_with("wayland"))
            systems.wayland = true;
        else if (!name.empty())
            systems.other = true;
        named = named || !name.empty();
        request = end == std::string_view::npos ? std::string_view() : request.substr(end + 1);
    }
    systems.other = systems.other || !named;
    return systems;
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
// Where the display takes the connection and never answers, ends the process
// with the one line.
XDisplayVerdict JudgeXDisplay(const char* display)
{
    xcb_connection_t* connection = nullptr;
    {
        const RefusalDeadline deadline(kAnswerSeconds, "the X display " + Quoted(display) + " did not answer within " +
                                                           std::to_string(kAnswerSeconds) + " s");
        connection = xcb_connect(display, nullptr);
    }
    XDisplayVerdict verdict;
    verdict.reached = xcb_connection_has_error(connection) == 0;
    std::string_view written;
    const std::optional<unsigned> screenNumber = ScreenNamed(display, written);
    if (!verdict.reached) {
        verdict.problem = "the X display " + Quoted(display) + " cannot be reached";
    } else if (!screenNumber ||
               *screenNumber >= static_cast<unsigned>(xcb_setup_roots_length(xcb_get_setup(connection)))) {
        // Qt takes a screen the display lacks for one it has, and crashes.
        verdict.problem = "the X display " + Quoted(display) + " has no screen " + std::string(written);
    } else {
        auto screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (unsigned i = 0; i < *screenNumber; ++i)
            xcb_screen_next(&screens);
        const xcb_screen_t& screen = *screens.data;
        if (screen.root_depth < kLeastDepth || !HoldsTrueColour(screen))
            verdict.problem = "the screen of the X display " + Quoted(display) + " cannot show the window's colours at " +
                              std::to_string(screen.root_depth) + " bits a pixel";
    }
    xcb_disconnect(connection);
    return verdict;
}

// Where libwayland-client looks: an absolute path as it is, any other name
// in XDG_RUNTIME_DIR.
bool WaylandDisplayAnswers(const char* display)
{
    std::string path = display;
    if (path.front() != '/') {
        const char* runtimeDir = NonEmptyEnv("XDG_RUNTIME_DIR");
        if (runtimeDir == nullptr)
            return false;
        path = std::string(runtimeDir) + '/' + path;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return answers;
}

// What Qt was asked for: the request as given, null for Qt's default, the
// window systems it names, and the displays those may use.
struct Asked {
    const char* request = nullptr;
    WindowSystems systems;
    const char* x = nullptr;
    const char* wayland = nullptr;
};

Asked WhatWasAsked(int argc, char** argv)
{
    Asked asked;
    asked.request = QtOption(argc, argv, "platform");
    if (asked.request == nullptr)
        asked.request = NonEmptyEnv("QT_QPA_PLATFORM");
    asked.systems = Requested(asked.request != nullptr ? asked.request : "");
    if (asked.systems.x11) {
        asked.x = QtOption(argc, argv, "display");
        if (asked.x == nullptr)
            asked.x = NonEmptyEnv("DISPLAY");
    }
    if (asked.systems.wayland)
        asked.wayland = NonEmptyEnv("WAYLAND_DISPLAY");
    return asked;
}

// Why no display that was asked for could be used, had none answered.
std::string NoneReached(const Asked& asked)
{
    if (asked.x != nullptr && asked.wayland != nullptr)
        return "neither the X display " + Quoted(asked.x) + " nor the Wayland display " + Quoted(asked.wayland) +
               " can be reached";
    if (asked.x != nullptr)
        return "the X display " + Quoted(asked.x) + " cannot be reached";
    if (asked.wayland != nullptr)
        return "the Wayland display " + Quoted(asked.wayland) + " cannot be reached";
    if (!asked.systems.wayland)
        return "DISPLAY is not set";
    if (!asked.systems.x11)
        return "WAYLAND_DISPLAY is not set";
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
}

}  // namespace

std::string MissingDisplay(int argc, char** argv)
{
    const Asked asked = WhatWasAsked(argc, argv);
    if (asked.systems.other)
        return {};
    XDisplayVerdict x;
    if (asked.x != nullptr) {
        x = JudgeXDisplay(asked.x);
        if (x.problem.empty())
            return {};
    }
    if (asked.wayland != nullptr && WaylandDisplayAnswers(asked.wayland))
        return {};
    // An X display that answers knows better than the rest what is missing.
    return x.reached ? x.problem : NoneReached(asked);
}

std::string PlatformNotStarted(int argc, char** argv)
{
    const Asked asked = WhatWasAsked(argc, argv);
    if (asked.systems.other)
        return "the platform " + Quoted(asked.request) + " cannot be started";
    return NoneReached(asked);
}

}  // namespace korvessa
