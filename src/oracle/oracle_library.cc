#include "oracle/oracle_library.h"

#include "platform/libraries.h"

namespace eulcp {

void* client_library::symbol(const char* name) const {
  return handle_ != nullptr ? platform::library_symbol(handle_, name) : nullptr;
}

client_library client_library::open_first(const std::vector<std::string>& names,
                                          std::string& problem) {
  client_library library;
  problem.clear();
  for (const std::string& name : names) {
    std::string why;
    library.handle_ = platform::load_library(name, why);
    if (library.handle_ != nullptr) {
      problem.clear();
      break;
    }
    // The first library that is there but broken tells more than the names that are not there.
    if (problem.empty()) problem = why;
  }
  return library;
}

}  // namespace eulcp
