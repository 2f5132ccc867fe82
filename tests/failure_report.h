// What the run prints of a statement's failure, for the tests that run statements themselves.
#pragma once

#include <string>

#include "db/run_statement.h"
#include "transfer/transfer_messages.h"

namespace eulcp::testing {

inline std::string reported(const statement_result& result) {
  report problems;
  messages::add_failure(problems, result);
  std::string text;
  for (const message& m : problems) text += m.text;
  return text;
}

}  // namespace eulcp::testing
