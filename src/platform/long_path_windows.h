// Windows' names for files, in the form its wide file functions take past MAX_PATH characters.
#pragma once

#include <string>
#include <string_view>

namespace eulcp::platform {

// UTF-8 to UTF-16.
std::wstring wide(std::string_view text);

// What the wide file functions are given for a UTF-8 path: the path as it is while its full form
// stays short of MAX_PATH (less room for an 8.3 name, as a folder's path must leave), else that
// full form in the extended syntax (\\?\C:\... or \\?\UNC\server\share\...), which reaches past
// MAX_PATH whatever the system's settings. A name already in the extended or the device syntax
// (\\?\, \\.\) stays as it is.
std::wstring long_path(std::string_view path);

// The full form of a path, in the extended syntax where it is long: for the functions that take
// no relative name.
std::wstring full_long_path(std::string_view path);

}  // namespace eulcp::platform
