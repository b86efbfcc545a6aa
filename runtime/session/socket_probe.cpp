// SPDX-License-Identifier: MIT
#include "socket_probe.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace korvessa {
namespace {

// Connects to the first of several Unix or TCP endpoints that accepts, then exchanges requests and
// answers over that one stream socket. Each endpoint is turned into a list of addresses, each
// address is tried in turn, and the descriptor that results is kept for Ask. One fixed moment
// bounds the lookup, the connection and every later answer together, so time spent early is gone
// for the steps after it.
struct Address {
    sockaddr_storage storage{};
    socklen_t size = 0;
};

int MillisecondsLeft(Clock::time_point until)
{
    // Rounded up, so that 0.4 ms left waits 1 ms instead of polling with 0 over and over. A moment
    // already past gives 0, as poll() takes a negative timeout as no limit.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Waits for the events on the descriptor until the moment; false where it passed.
bool Await(int fd, short events, Clock::time_point until)
{
    pollfd wanted{.fd = fd, .events = events, .revents = 0};
    int ready = 0;
    // A signal restarts the wait with the time still left, so interruptions never lengthen it.
    while ((ready = poll(&wanted, 1, MillisecondsLeft(until))) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

std::vector<Address> UnixAddress(const Endpoint& endpoint)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t start = endpoint.abstract ? 1 : 0;
    // Keeps one byte spare for the terminating zero: with Linux's 108-byte sun_path, a path of 107
    // bytes fits and one of 108 gives no address.
    if (start + endpoint.path.size() >= sizeof(address.sun_path))
        return {};
    std::memcpy(address.sun_path + start, endpoint.path.data(), endpoint.path.size());
    Address found;
    std::memcpy(&found.storage, &address, sizeof(address));
    // An abstract name is exactly as long as the size says, and trailing zeros would count as part
    // of it: "abc" takes the offset of sun_path plus 1 plus 3.
    found.size = static_cast<socklen_t>(endpoint.abstract ? offsetof(sockaddr_un, sun_path) + 1 + endpoint.path.size()
                                                          : sizeof(address));
    return {found};
}

// The host's addresses, looked up without waiting past the moment: a lookup
// that has not finished by then is left to finish on its own, with the
// request it reads and writes, and the host counts as silent.
std::vector<Address> TcpAddresses(const Endpoint& endpoint, Clock::time_point until, Answer& why)
{
    struct Lookup {
        std::string host;
        std::string port;
        addrinfo hints{};
        gaicb request{};
    };
    // On the heap because the resolver may use it after this function returns. The request points
    // into its strings and hints, so it must not be copied or moved.
    auto* lookup = new Lookup{endpoint.host, endpoint.port};
    lookup->hints.ai_socktype = SOCK_STREAM;
    lookup->request.ar_name = lookup->host.c_str();
    lookup->request.ar_service = lookup->port.c_str();
    lookup->request.ar_request = &lookup->hints;
    gaicb* requests[] = {&lookup->request};
    why = Answer::Gone;
    if (getaddrinfo_a(GAI_NOWAIT, requests, 1, nullptr) != 0) {
        delete lookup;
        return {};
    }
    int error = EAI_INPROGRESS;
    while ((error = gai_error(&lookup->request)) == EAI_INPROGRESS && MillisecondsLeft(until) > 0) {
        const std::chrono::nanoseconds left = until - Clock::now();
        // Split into whole seconds and the rest: 2.5 s becomes 2 and 500,000,000.
        const timespec wait{.tv_sec = static_cast<time_t>(left.count() / 1'000'000'000),
                            .tv_nsec = static_cast<long>(left.count() % 1'000'000'000)};
        (void)gai_suspend(requests, 1, &wait);
    }
    // Only a cancelled or finished request may be freed; otherwise the resolver could still write
    // to it.
    if (error == EAI_INPROGRESS && gai_cancel(&lookup->request) != EAI_CANCELED) {
        why = Answer::Silent;
        return {};  // the lookup keeps its request
    }
    std::vector<Address> found;
    for (const addrinfo* info = error == 0 ? lookup->request.ar_result : nullptr; info != nullptr; info = info->ai_next) {
        Address address;
        std::memcpy(&address.storage, info->ai_addr, std::min<std::size_t>(info->ai_addrlen, sizeof(address.storage)));
        address.size = info->ai_addrlen;
        found.push_back(address);
    }
    if (error == 0)
        freeaddrinfo(lookup->request.ar_result);
    delete lookup;
    return found;
}

// A non-blocking connection, made before the moment. Sets `why` where it fails.
int Connect(const Address& address, Clock::time_point until, Answer& why)
{
    const int fd = socket(address.storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        why = errno == EMFILE || errno == ENFILE ? Answer::NoDescriptor : Answer::Gone;
        return -1;
    }
    // The error is saved at once, since the later close() may change errno.
    int error = connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.size) == 0 ? 0 : errno;
    if (error == EINPROGRESS) {
        socklen_t size = sizeof(error);
        // Stands if the wait runs out; otherwise SO_ERROR replaces it with the connection's
        // outcome, 0 for success.
        error = ETIMEDOUT;
        if (Await(fd, POLLOUT, until) && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            error = errno;
    }
    if (error == 0)
        return fd;
    close(fd);
    // A Unix socket whose listener takes no more connections says EAGAIN:
    // its backlog is full, and a blocking connection would wait for ever.
    why = error == ETIMEDOUT || error == EAGAIN ? Answer::Silent : error == EMFILE ? Answer::NoDescriptor : Answer::Gone;
    return -1;
}

}  // namespace

SocketProbe::SocketProbe(const std::vector<Endpoint>& endpoints, Clock::time_point until) : until_(until)
{
    for (const Endpoint& endpoint : endpoints) {
        const std::vector<Address> addresses = endpoint.host.empty() ? UnixAddress(endpoint)
                                                                     : TcpAddresses(endpoint, until, state_);
        for (const Address& address : addresses) {
            fd_ = Connect(address, until, state_);
            peer_ = address.storage;
            // Only Gone moves on to the next address; a silent one or a lack of descriptors ends
            // the search.
            if (fd_ >= 0 || state_ != Answer::Gone)
                return;
        }
        if (state_ != Answer::Gone)
            return;
    }
}

SocketProbe::~SocketProbe()
{
    if (fd_ >= 0)
        close(fd_);
}

std::optional<std::string> SocketProbe::Ask(std::string_view request, const Length& length)
{
    if (fd_ < 0)
        return std::nullopt;
    std::string answer;
    if (send(fd_, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        state_ = Answer::Gone;
    } else {
        // Set beforehand, so that running out of time below needs only to leave the loop.
        state_ = Answer::Silent;
        // The length is asked again after each read, as more bytes may change it: with 8 bytes in
        // and 40 named, reading goes on.
        while (answer.empty() || (length && answer.size() < length(answer))) {
            char chunk[4096];
            if (!Await(fd_, POLLIN, until_))
                break;
            const ssize_t got = recv(fd_, chunk, sizeof(chunk), MSG_DONTWAIT);
            // Zero bytes means the peer closed the connection. EAGAIN and EINTR just go round
            // again, adding nothing.
            if (got <= 0 && !(got < 0 && (errno == EAGAIN || errno == EINTR))) {
                state_ = Answer::Gone;
                break;
            }
            answer.append(chunk, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
        }
        if (!answer.empty() && (!length || answer.size() >= length(answer)))
            state_ = Answer::Answers;
    }
    if (state_ == Answer::Answers)
        return answer;
    // After a failure the connection is not used again, so a late answer cannot be taken for the
    // next request's. Further calls return null and leave the state as it is.
    close(fd_);
    fd_ = -1;
    return std::nullopt;
}

}  // namespace korvessa
