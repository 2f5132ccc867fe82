// Opening the Oracle client's shared library at run time, by the names clients are installed under.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eulcp {

// A client library once opened stays loaded until the process ends: Oracle clients keep
// process-wide state (threads, handlers) that must not outlive their code, so it is never closed.
class client_library {
 public:
  // The address of an exported symbol, or null.
  void* symbol(const char* name) const;
  bool loaded() const { return handle_ != nullptr; }

  // Tries each name in turn. When none opens, `problem` is empty if none of them was there, and
  // else holds the loader's text for a library that was there but could not be loaded.
  static client_library open_first(const std::vector<std::string>& names, std::string& problem);

 private:
  void* handle_ = nullptr;
};

}  // namespace eulcp
