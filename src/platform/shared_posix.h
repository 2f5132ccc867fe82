// What the POSIX files of the platform seam share; nothing outside this folder includes it.
#pragma once

#include <cstdint>
#include <string_view>

namespace eulcp::platform {

// The permission bits a file made now gets, as the umask leaves them.
std::uint32_t plain_create_mode();

// The descriptor that /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N (or the
// process's own number in place of "self") names; -1 for any other path.
int named_descriptor(std::string_view path);

// Gives the terminal whose echo a password prompt turned off its settings back; safe inside the
// signal handler, from which a second Ctrl+C ends the process.
void restore_terminal_echo();

}  // namespace eulcp::platform
