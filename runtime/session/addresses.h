// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvessa {

// Where a display or a bus listens, worked out from its name as the library
// that connects to it does: libxcb for X, libwayland-client for Wayland,
// libdbus for a bus. Host names are not looked up here: the probe does that
// within its bound (socket_probe.h).

// One place to connect to: a Unix socket's path, or its name in the abstract
// namespace, or a host and port for TCP.
struct Endpoint {
    std::string path;
    bool abstract = false;
    std::string host;
    std::string port;
    bool operator==(const Endpoint&) const = default;
};

// ":N" and "unix:N" at the abstract socket, then at the path; "host:N" at
// TCP port 6000 + N. None for a name libxcb could not place.
[[nodiscard]] std::vector<Endpoint> XEndpoints(std::string_view display);

// An absolute path as it is, any other name in the runtime folder; none
// where that is needed and not set.
[[nodiscard]] std::vector<Endpoint> WaylandEndpoints(std::string_view display, std::string_view runtimeDir);

// Each address of a list such as "unix:path=/run/user/1000/bus,guid=..."
// that libdbus tries in turn, of the kind a session's bus has: unix: with a
// path or an abstract name, and no bytes escaped. None for other kinds, such
// as disabled:, autolaunch: or tcp:, which libdbus alone judges.
[[nodiscard]] std::vector<Endpoint> BusEndpoints(std::string_view address);

}  // namespace korvessa
