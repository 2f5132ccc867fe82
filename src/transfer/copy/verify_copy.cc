#include "transfer/copy/verify_copy.h"

#include <cstring>

#include "db/interruption.h"
#include "db/run_statement.h"
#include "transfer/transfer_messages.h"

namespace eulcp {

bool verify_copy(load_steps& steps, host_values& values) {
  report& problems = steps.problems();
  const std::int32_t length = values.document_length;
  const std::string_view name = values.row.doc_name.view();
  // Room for exactly the file's bytes: a longer stored copy does not fit and so differs.
  if (!values.read_back.allocate(static_cast<std::size_t>(length))) {
    problems.push_back(messages::no_memory(length));
    return false;
  }
  statement_result read =
      execute_statement(steps.session_runtime(), values, statements::read_back_copy);
  const statement_outcome outcome = read.outcome;
  // An interrupt that broke the read-back is the run's one report.
  if (outcome == statement_outcome::failed && interruption::notice() != 0) {
    values.read_back.release();
    return false;
  }
  if (outcome == statement_outcome::failed && read.status.code != ora_truncated_code) {
    problems.push_back(messages::oracle_error(read.status));
    values.read_back.release();
    return false;
  }
  bool same = outcome == statement_outcome::done && values.read_back_length == length &&
              values.read_back.length_word() == length &&
              std::memcmp(values.read_back.bytes(), values.document_buffer.bytes(),
                          static_cast<std::size_t>(length)) == 0;
  values.read_back.release();
  if (same)
    steps.output().say(messages::verified(length, name));
  else
    problems.push_back(messages::copy_differs(name));
  return same;
}

}  // namespace eulcp
