// Another user of the machine, made for one test with useradd and removed after it, and work done
// as that user in a child process. POSIX only, and root only: included by *_posix_test.cc files.
#pragma once

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>

#include "test_support.h"

namespace eulcp::testing {

class other_user {
 public:
  // Whether one can be made here: only the administrator can.
  static bool can_be_made() { return ::geteuid() == 0 && ::access("/usr/sbin/useradd", X_OK) == 0; }

  other_user() {
    static std::atomic<int> made{0};
    name_ = "eulcpt" + std::to_string(::getpid()) + "x" + std::to_string(made++);
    process_result r = run_program({"/usr/sbin/useradd", "-M", "-N", "-s", "/usr/sbin/nologin",
                                    "-K", "MAIL_DIR=/dev/null", name_});
    if (r.status != 0) throw std::runtime_error("useradd failed: " + r.err);
    const passwd* entry = ::getpwnam(name_.c_str());
    if (entry == nullptr) throw std::runtime_error("no such user after useradd: " + name_);
    uid_ = entry->pw_uid;
    gid_ = entry->pw_gid;
  }
  ~other_user() { run_program({"/usr/sbin/userdel", name_}); }
  other_user(const other_user&) = delete;
  other_user& operator=(const other_user&) = delete;

  uid_t uid() const { return uid_; }
  gid_t gid() const { return gid_; }

  // Runs `work` as this user in a child process; its exit status (124 for an exception), or 128
  // + the signal that ended it.
  int as(const std::function<int()>& work) const {
    pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid_) != 0 || ::setuid(uid_) != 0) ::_exit(125);
      int status = 124;
      try {
        status = work();
      } catch (...) {
      }
      ::_exit(status);
    }
    return wait_for(child);
  }

  static int wait_for(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  std::string name_;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

}  // namespace eulcp::testing
