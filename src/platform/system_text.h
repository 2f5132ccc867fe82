// How the system words a failure and writes a path, for the messages that show them.
#pragma once

#include <string>
#include <string_view>

namespace eulcp::platform {

// The reason of the failure just met, in the system's own words: strerror's text on POSIX
// systems; on Windows the text of the Windows error behind errno (FormatMessageW), or errno's
// when no Windows error stands behind it.
std::string failure_reason();

// A path made of components joined with '/' (a file inside a set's folder), as the system
// writes paths: unchanged on POSIX systems, with '\' on Windows.
std::string native_path(std::string_view path);

}  // namespace eulcp::platform
