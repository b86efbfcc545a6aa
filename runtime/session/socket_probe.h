// SPDX-License-Identifier: MIT
#pragma once

#include "addresses.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <sys/socket.h>

namespace korvessa {

// One bounded look at a display or a bus before anything of Qt's connects to
// it: the host name looked up, the connection made, each request sent and
// its answer waited for, none of it blocking and none of it past the moment
// given. It only connects, sends and reads; what an answer means is the
// caller's to judge.

using Clock = std::chrono::steady_clock;

enum class Answer {
    Answers,       // something came back
    Silent,        // the lookup, the connection or the answer did not come in time
    Gone,          // nothing listens there, its host is unknown, or it hung up
    NoDescriptor,  // the program has no file descriptor to spare
};

class SocketProbe {
public:
    // Connects to the first endpoint that takes the connection, in turn.
    SocketProbe(const std::vector<Endpoint>& endpoints, Clock::time_point until);
    ~SocketProbe();
    SocketProbe(const SocketProbe&) = delete;
    SocketProbe& operator=(const SocketProbe&) = delete;

    // How many bytes a whole answer takes, told from what came so far: for
    // an answer that says its own length. Without one, any byte is an answer.
    using Length = std::function<std::size_t(std::string_view)>;

    // Sends the request and returns the whole answer; null where none came,
    // for the reason State() gives.
    [[nodiscard]] std::optional<std::string> Ask(std::string_view request, const Length& length = {});
    [[nodiscard]] Answer State() const { return state_; }
    // The address connected to, as its peer.
    [[nodiscard]] const sockaddr_storage& Peer() const { return peer_; }

private:
    int fd_ = -1;
    sockaddr_storage peer_{};
    Answer state_ = Answer::Gone;
    Clock::time_point until_;
};

}  // namespace korvessa
