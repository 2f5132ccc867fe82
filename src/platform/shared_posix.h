// What the POSIX files of the platform seam share; nothing outside this folder includes it.
#pragma once

namespace eulcp::platform {

// Gives the terminal whose echo a password prompt turned off its settings back; safe inside the
// signal handler, from which a second Ctrl+C ends the process.
void restore_terminal_echo();

}  // namespace eulcp::platform
