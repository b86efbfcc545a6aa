// SPDX-License-Identifier: MIT
#include "standard_streams.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace korvessa {

void SecureStandardStreams()
{
    // open() takes the lowest free descriptor, so going up from 0 fills each
    // closed one in place.
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = open("/dev/null", O_RDWR);
        if (opened != -1 && opened != fd)
            close(opened);
    }
    // What libdbus does anyway as soon as it connects to a bus: the program
    // only ever writes to stderr, the X server and the bus, and a failed
    // write to any of them is handled where it happens.
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace korvessa
