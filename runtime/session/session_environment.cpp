// SPDX-License-Identifier: MIT
#include "session_environment.h"

#include "addresses.h"
#include "refusal.h"
#include "socket_probe.h"

#include <bit>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace korvessa {
namespace {

// An address libdbus knows no kind of: every connection to it fails at once
// ("Unknown address type"), and the screen reader stays off, as with no bus.
constexpr char kNoBus[] = "disabled:";

// The first step of the handshake: a zero byte, and this user's id as text,
// in hexadecimal, for EXTERNAL authentication.
std::string Authentication()
{
    std::string request(1, '\0');
    request += "AUTH EXTERNAL ";
    for (const char digit : std::to_string(getuid())) {
        constexpr char kDigits[] = "0123456789abcdef";
        request += kDigits[static_cast<unsigned char>(digit) >> 4U];
        request += kDigits[static_cast<unsigned char>(digit) & 15U];
    }
    return request + "\r\n";
}

// The first message of a connection: a call of the bus's own Hello, which
// the bus answers with the connection's name. Fields are 8-byte aligned.
std::string Hello()
{
    std::string fields;
    const auto field = [&fields](char code, char type, std::string_view value) {
        fields.resize((fields.size() + 7) / 8 * 8, '\0');
        fields += {code, 1, type, 0};
        const auto size = static_cast<std::uint32_t>(value.size());
        fields.append(reinterpret_cast<const char*>(&size), sizeof(size));
        fields.append(value).push_back('\0');
    };
    field(1, 'o', "/org/freedesktop/DBus");  // path
    field(6, 's', "org.freedesktop.DBus");   // destination
    field(2, 's', "org.freedesktop.DBus");   // interface
    field(3, 's', "Hello");                  // member
    // Byte order, a method call, no flags, version 1; no body, serial 1.
    const std::uint32_t header[3] = {0, 1, static_cast<std::uint32_t>(fields.size())};
    std::string message = {std::endian::native == std::endian::little ? 'l' : 'B', 1, 0, 1};
    message.append(reinterpret_cast<const char*>(header), sizeof(header));
    message += fields;
    message.resize((message.size() + 7) / 8 * 8, '\0');
    return message;
}

// Whether the bus answers its Hello, the handshake first, within kBusAnswer;
// a bus that rejects the handshake answers too.
Answer AskBus(const std::string& address)
{
    SocketProbe probe(BusEndpoints(address), Clock::now() + kBusAnswer);
    const std::optional<std::string> authenticated = probe.Ask(Authentication());
    if (authenticated && authenticated->starts_with("OK"))
        (void)probe.Ask("BEGIN\r\n" + Hello());
    return probe.State();
}

// Whether ibus runs as Qt's ibus plugin finds it: its address file names an
// address and a daemon that lives.
bool IbusRuns(const std::string& addressFile)
{
    const std::string text = '\n' + FileText(addressFile);
    const std::size_t address = text.find("\nIBUS_ADDRESS=");
    const std::size_t daemon = text.find("\nIBUS_DAEMON_PID=");
    const pid_t pid = daemon != std::string::npos ? static_cast<pid_t>(std::atoi(text.c_str() + daemon + 17)) : 0;
    const bool named = address != std::string::npos && address + 14 < text.size() && text[address + 14] != '\n';
    return named && pid > 0 && kill(pid, 0) == 0;
}

std::string NoScreenReader(const std::string& which, const std::string& address)
{
    return Say(Refusal::NoScreenReader, {which, address, std::to_string(kBusAnswer.count())});
}

}  // namespace

bool SessionBusConfigured(const std::string& busAddress, const std::string& runtimeDir)
{
    // libdbus's own order and tests: it takes the variable as it is, and the
    // socket only after lstat, owner and type agree.
    if (!busAddress.empty())
        return true;
    struct stat status {};
    return !runtimeDir.empty() && lstat((runtimeDir + "/bus").c_str(), &status) == 0 && status.st_uid == getuid() &&
           S_ISSOCK(status.st_mode);
}

std::string SetSessionEnvironment(const Asked& asked)
{
    if (!asked.inputMethodAsked && IbusRuns(asked.ibusAddressFile))
        setenv("QT_IM_MODULE", "ibus", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    if (!SessionBusConfigured(asked.sessionBus, asked.runtimeDir)) {
        setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
    } else {
        const std::string address = asked.sessionBus.empty() ? "unix:path=" + asked.runtimeDir + "/bus" : asked.sessionBus;
        if (AskBus(address) == Answer::Silent) {
            setenv("DBUS_SESSION_BUS_ADDRESS", kNoBus, 1);
            unsetenv("AT_SPI_BUS_ADDRESS");
            return NoScreenReader("the session bus", address);
        }
    }
    // Qt takes this address as it is, with or without a session bus.
    if (!asked.accessibilityBus.empty() && AskBus(asked.accessibilityBus) == Answer::Silent) {
        setenv("AT_SPI_BUS_ADDRESS", kNoBus, 1);
        return NoScreenReader("the accessibility bus", asked.accessibilityBus);
    }
    return {};
}

}  // namespace korvessa
