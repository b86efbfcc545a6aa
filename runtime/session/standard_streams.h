// SPDX-License-Identifier: MIT
#pragma once

namespace korvessa {

// Makes stdin, stdout and stderr safe to use for the rest of the process;
// called first, before anything opens a file. Each of the descriptors 0 to 2
// that is closed is opened on /dev/null: started with `2>&-`, the program
// would otherwise get its X connection as descriptor 2 and write every
// warning into the X protocol stream. And a write to a pipe whose reader has
// gone fails with EPIPE instead of ending the process with SIGPIPE.
void SecureStandardStreams();

}  // namespace korvessa
