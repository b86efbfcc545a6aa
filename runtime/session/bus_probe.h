// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace korvessa {

// Time a D-Bus bus, which runs on the same machine, has to answer; only the
// screen reader waits on it.
inline constexpr std::chrono::seconds kBusAnswer{2};

// Whether a D-Bus bus at the address ("unix:path=/run/user/1000/bus,guid=...",
// the first of a list separated by ';') takes a connection and then does not
// answer the first step of its handshake within kBusAnswer. False where it
// answers, refuses the connection (libdbus then fails at once on its own),
// or is of a kind the probe does not know, such as tcp: or disabled:.
[[nodiscard]] bool BusSilent(std::string_view address);

}  // namespace korvessa
