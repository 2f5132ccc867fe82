#pragma once

#include <utility>

#include "transfer/report.h"

namespace eulcp {

// How a transfer ended, with what went wrong for the run to print.
struct transfer_result {
  enum outcome_kind {
    done,
    failed,    // the run still ends its session as usual
    stop_run,  // nothing more may run on any session
  };

  // A kind alone is a result with nothing to say: `return transfer_result::failed;`.
  transfer_result(outcome_kind kind = done, report problems = {})
      : outcome(kind), problems(std::move(problems)) {}

  friend bool operator==(const transfer_result& r, outcome_kind kind) { return r.outcome == kind; }

  outcome_kind outcome;
  report problems;
};

}  // namespace eulcp
