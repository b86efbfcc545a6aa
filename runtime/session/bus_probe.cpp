// SPDX-License-Identifier: MIT
#include "bus_probe.h"

#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace korvessa {
namespace {

// The value of one hexadecimal digit, or -1 for any other character.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A value of a D-Bus address, whose bytes other than a few plain ones are
// written %XX; empty where an escape is broken.
std::string Unescaped(std::string_view value)
{
    std::string text;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '%') {
            text += value[i];
            continue;
        }
        if (i + 2 >= value.size() || HexValue(value[i + 1]) < 0 || HexValue(value[i + 2]) < 0)
            return {};
        text += static_cast<char>(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2]));
        i += 2;
    }
    return text;
}

// The socket of a "unix:" address with a path or an abstract name; false
// for any other kind.
bool UnixSocketOf(std::string_view address, sockaddr_un& socketAddress, socklen_t& size)
{
    address = address.substr(0, address.find(';'));
    if (!address.starts_with("unix:"))
        return false;
    address.remove_prefix(5);
    while (!address.empty()) {
        const std::string_view pair = address.substr(0, address.find(','));
        address = pair.size() < address.size() ? address.substr(pair.size() + 1) : std::string_view();
        const bool abstract = pair.starts_with("abstract=");
        if (!abstract && !pair.starts_with("path="))
            continue;
        const std::string path = Unescaped(pair.substr(pair.find('=') + 1));
        const std::size_t start = abstract ? 1 : 0;
        if (path.empty() || start + path.size() >= sizeof(socketAddress.sun_path))
            return false;
        socketAddress = {};
        socketAddress.sun_family = AF_UNIX;
        std::memcpy(socketAddress.sun_path + start, path.data(), path.size());
        size = static_cast<socklen_t>(abstract ? offsetof(sockaddr_un, sun_path) + 1 + path.size()
                                               : sizeof(socketAddress));
        return true;
    }
    return false;
}

}  // namespace

bool BusSilent(std::string_view address)
{
    sockaddr_un socketAddress{};
    socklen_t size = 0;
    if (!UnixSocketOf(address, socketAddress, size))
        return false;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool silent = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&socketAddress), size) == 0) {
        // The handshake starts with one zero byte and a request to
        // authenticate as this user; a bus answers it with OK or REJECTED.
        const std::string uid = std::to_string(getuid());
        std::string hex;
        for (const char digit : uid) {
            constexpr char kDigits[] = "0123456789abcdef";
            hex += kDigits[static_cast<unsigned char>(digit) >> 4U];
            hex += kDigits[static_cast<unsigned char>(digit) & 15U];
        }
        const std::string hello = std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n";
        // A bus that hangs up is no wait: libdbus gives up on it at once.
        pollfd readable{.fd = fd, .events = POLLIN, .revents = 0};
        silent = send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(hello.size()) &&
                 poll(&readable, 1, static_cast<int>(std::chrono::milliseconds(kBusAnswer).count())) == 0;
    }
    close(fd);
    return silent;
}

}  // namespace korvessa
