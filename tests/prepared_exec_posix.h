// A program's start in a forked child, made ready before the fork. A child of a process with other
// threads (the fault sweeps run many at once) must not allocate: another thread may have held the
// allocator's lock at the fork, and the child would wait on it for ever.
#pragma once

#include <unistd.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace eulcp::testing {

class prepared_exec {
 public:
  // `args[0]` is the program's path; `environment` is set over this process's own.
  prepared_exec(const std::vector<std::string>& args,
                const std::map<std::string, std::string>& environment)
      : args_(args) {
    for (char** e = environ; *e != nullptr; ++e) {
      const char* equals = std::strchr(*e, '=');
      std::string name(*e, equals != nullptr ? static_cast<std::size_t>(equals - *e) : 0);
      if (!environment.contains(name)) env_.emplace_back(*e);
    }
    for (const auto& [k, v] : environment) env_.push_back(k + "=" + v);
    for (std::string& a : args_) argv_.push_back(a.data());
    argv_.push_back(nullptr);
    for (std::string& e : env_) envp_.push_back(e.data());
    envp_.push_back(nullptr);
  }
  prepared_exec(const prepared_exec&) = delete;
  prepared_exec& operator=(const prepared_exec&) = delete;

  // In the child: the program, or exit status 127 when it cannot start.
  [[noreturn]] void exec() const {
    ::execve(argv_[0], argv_.data(), envp_.data());
    ::_exit(127);
  }

 private:
  std::vector<std::string> args_, env_;
  std::vector<char*> argv_, envp_;
};

}  // namespace eulcp::testing
