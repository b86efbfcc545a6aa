// SPDX-License-Identifier: MIT
#include "display_check.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace korvessa {
namespace {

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

struct WindowSystems {
    bool x11 = false;
    bool wayland = false;
    bool none = false;  // a platform that draws without a display
};

// Qt tries each name of a list such as "wayland;xcb" in turn; options follow
// a name after a colon. No request means Qt's default, X or Wayland.
WindowSystems Requested(std::string_view request)
{
    if (request.empty())
        return {.x11 = true, .wayland = true};
    WindowSystems systems;
    while (!request.empty()) {
        const std::size_t end = request.find(';');
        std::string_view name = request.substr(0, end);
        name = name.substr(0, name.find(':'));
        if (name == "xcb")
            systems.x11 = true;
        else if (name.starts_with("wayland"))
            systems.wayland = true;
        else if (!name.empty())
            systems.none = true;
        request = end == std::string_view::npos ? std::string_view() : request.substr(end + 1);
    }
    return systems;
}

bool XDisplayAnswers(const char* display)
{
    xcb_connection_t* connection = xcb_connect(display, nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answers;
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

std::string Quoted(const char* text)
{
    return '"' + std::string(text) + '"';
}

const char* PlatformRequest(int argc, char** argv)
{
    const char* request = QtOption(argc, argv, "platform");
    return request != nullptr ? request : NonEmptyEnv("QT_QPA_PLATFORM");
}

const char* XDisplayNamed(int argc, char** argv)
{
    const char* display = QtOption(argc, argv, "display");
    return display != nullptr ? display : NonEmptyEnv("DISPLAY");
}

}  // namespace

std::string MissingDisplay(int argc, char** argv)
{
    const char* request = PlatformRequest(argc, argv);
    const WindowSystems systems = Requested(request != nullptr ? request : "");
    if (systems.none)
        return {};

    const char* xDisplay = XDisplayNamed(argc, argv);
    const char* waylandDisplay = NonEmptyEnv("WAYLAND_DISPLAY");
    if (!systems.x11)
        xDisplay = nullptr;
    if (!systems.wayland)
        waylandDisplay = nullptr;

    if (xDisplay != nullptr && XDisplayAnswers(xDisplay))
        return {};
    if (waylandDisplay != nullptr && WaylandDisplayAnswers(waylandDisplay))
        return {};

    if (xDisplay != nullptr && waylandDisplay != nullptr)
        return "neither the X display " + Quoted(xDisplay) + " nor the Wayland display " + Quoted(waylandDisplay) +
               " can be reached";
    if (xDisplay != nullptr)
        return "the X display " + Quoted(xDisplay) + " cannot be reached";
    if (waylandDisplay != nullptr)
        return "the Wayland display " + Quoted(waylandDisplay) + " cannot be reached";
    if (!systems.wayland)
        return "DISPLAY is not set";
    if (!systems.x11)
        return "WAYLAND_DISPLAY is not set";
    return "neither DISPLAY nor WAYLAND_DISPLAY is set";
}

}  // namespace korvessa
