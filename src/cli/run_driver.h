// One run, from the banner to the end of the last session.
#pragma once

#include <cstdio>

#include "cli/run_options.h"
#include "cli/run_secrets.h"

namespace eulcp {

enum exit_status : int {
  exit_ok = 0,       // a complete run, or the long help asked for
  exit_failed = 1,   // a run that failed: a database error, no workbook, a file problem
  exit_refused = 2,  // a command line that was refused
};

// An interrupted run ends with 128 + the signal's number, as a shell shows a signal's end.
inline exit_status exit_interrupted(int signal_number) {
  return static_cast<exit_status>(128 + signal_number);
}

exit_status exit_status_of(scan_verdict verdict);

// Runs the action that the options name; every session is ended before it returns. An
// interrupted run rolls back every session and says so. Each password is wiped once its logon
// is done, and none is left when it returns.
exit_status run(run_options& options, run_secrets& secrets);

// In a handler of any exception: reports the one being handled on `out` and returns the status
// of a failed run. It throws nothing.
exit_status report_exception(std::FILE* out) noexcept;

}  // namespace eulcp
