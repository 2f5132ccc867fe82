// Libraries loaded at run time (the Oracle client, libcrypto): where they are searched, and what an
// administrator is told about that search.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eulcp::platform {

// From here on every library that the process loads by name, whoever asks for it, is looked for
// only in the program's and the system's folders and in those a client was loaded from, never in
// the current folder or a folder of the library path. Where the loader already searches that way
// (POSIX), nothing changes.
void limit_library_search();

// A library opened for the rest of the process; null when it cannot be. `problem` is left empty
// when there is no such library, and else says why one that is there did not load.
void* load_library(const std::string& name, std::string& problem);
void* library_symbol(void* library, const char* name);

// Whether the system's loader, as it started the program, searched the current folder or one
// relative to it for the libraries the program is linked with (an empty, "." or relative
// LD_LIBRARY_PATH entry): by then anything planted there has been loaded. Never where the
// platform has no such variable.
bool loader_searched_current_folder();

// The names the Oracle client is installed under on this platform, most usual first.
std::vector<std::string> client_library_names();

// What an administrator does to make the client found, for the no-client message.
std::string_view client_install_hint();

}  // namespace eulcp::platform
