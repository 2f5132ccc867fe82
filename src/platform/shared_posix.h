// What the POSIX files of the platform seam share; nothing outside this folder includes it.
#pragma once

#include <cstdint>

namespace eulcp::platform {

// The permission bits a file made now gets, as the umask leaves them.
std::uint32_t plain_create_mode();

// Gives the terminal whose echo a password prompt turned off its settings back; safe inside the
// signal handler, from which a second Ctrl+C ends the process.
void restore_terminal_echo();

}  // namespace eulcp::platform
