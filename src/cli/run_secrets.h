// The passwords of one run, from the command line to the logons that use them.
#pragma once

#include <string>
#include <vector>

#include "cli/run_options.h"
#include "db/host_types.h"
#include "db/runtime.h"
#include "platform/secrets.h"

namespace eulcp {

// Made before anything copies a password: from then on the process keeps its memory to itself,
// until every password has served its logon and every copy of it is wiped.
class run_secrets {
 public:
  run_secrets() = default;
  run_secrets(const run_secrets&) = delete;
  run_secrets& operator=(const run_secrets&) = delete;

  // After the option scan: each password of the command line shows as asterisks where other
  // users read it, and the program's own copy of the arguments is wiped. `args` holds the
  // program path first.
  void hide_command_line(int argc, char** argv, std::vector<std::string>& args);

  // The connect texts in the order of their logons: fromuser=, then touser= when a target logs
  // on. The password of one that no logon will use is wiped at once.
  void expect_logons(run_options& options, bool target_logs_on);

  // Opens as `open` does; once each logon is done, its password is wiped in the connect variable
  // and in the option it came from, and after the last one the process holds none.
  session_opener opener(session_opener open, varchar<50>& connect_variable);

  // At the end of the run: what no logon used is wiped as well.
  void forget();

 private:
  platform::dump_refusal refusal_;
  std::vector<std::string*> waiting_;  // the texts of the logons to come, in their order
};

}  // namespace eulcp
