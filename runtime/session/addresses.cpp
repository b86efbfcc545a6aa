// SPDX-License-Identifier: MIT
#include "addresses.h"

#include <algorithm>
#include <charconv>

namespace korvessa {
namespace {

Endpoint UnixSocket(std::string path, bool abstract = false)
{
    return {std::move(path), abstract, {}, {}};
}

// The part of the text before the separator, taken off the text.
std::string_view Next(std::string_view& text, char separator)
{
    // With no separator left, find gives npos, which min turns into the text's size: the whole
    // text is the part and the text becomes empty, which ends the callers' loops.
    const std::size_t end = std::min(text.find(separator), text.size());
    const std::string_view part = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    return part;
}

}  // namespace

std::vector<Endpoint> XEndpoints(std::string_view display)
{
    const std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos)
        return {};
    const std::string_view host = display.substr(0, colon);
    std::string_view number = display.substr(colon + 1);
    // Drops a screen number: ":1.0" leaves "1". Without a dot, npos keeps the whole text.
    number = number.substr(0, number.find('.'));
    unsigned value = 0;
    const auto parsed = std::from_chars(number.data(), number.data() + number.size(), value);
    // The digits must fill the whole number, so an empty one or "1a" fails; 59535 is the most that
    // keeps 6000 + value within port 65535.
    if (parsed.ec != std::errc() || parsed.ptr != number.data() + number.size() || value > 59535)
        return {};
    if (host.empty() || host == "unix") {
        const std::string path = "/tmp/.X11-unix/X" + std::string(number);
        return {UnixSocket(path, true), UnixSocket(path)};
    }
    return {{{}, false, std::string(host), std::to_string(6000 + value)}};
}

std::vector<Endpoint> WaylandEndpoints(std::string_view display, std::string_view runtimeDir)
{
    // Tested first, so that an absolute name works with runtimeDir empty.
    if (display.starts_with('/'))
        return {UnixSocket(std::string(display))};
    if (display.empty() || runtimeDir.empty())
        return {};
    return {UnixSocket(std::string(runtimeDir) + '/' + std::string(display))};
}

std::vector<Endpoint> BusEndpoints(std::string_view address)
{
    std::vector<Endpoint> endpoints;
    while (!address.empty()) {
        std::string_view one = Next(address, ';');
        // Next has already taken this entry off the address, so continue goes on to the following
        // one.
        if (Next(one, ':') != "unix")
            continue;
        while (!one.empty()) {
            std::string_view value = Next(one, ',');
            // Splits "path=/run/user/1000/bus" into the key "path" and, left in value, the path; a
            // pair without "=" leaves value empty and is skipped below.
            const std::string_view key = Next(value, '=');
            if ((key == "path" || key == "abstract") && !value.empty() && value.find('%') == std::string_view::npos)
                endpoints.push_back(UnixSocket(std::string(value), key == "abstract"));
        }
    }
    return endpoints;
}

}  // namespace korvessa
