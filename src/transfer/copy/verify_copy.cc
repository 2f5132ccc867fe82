#include "transfer/copy/verify_copy.h"

#include <cstring>

#include "db/interruption.h"
#include "db/run_statement.h"
#include "db/statement_catalogue.h"
#include "transfer/transfer_messages.h"

namespace eulcp {

bool verify_copy(load_steps& steps, const workbook_copy& copy) {
  report& problems = steps.problems();
  const std::int64_t length = copy.document_length;
  const std::string_view name = copy.row.doc_name.view();
  // Room for exactly the file's bytes: a longer stored copy does not fit and so differs.
  document_block read_back;
  if (!read_back.allocate(static_cast<std::size_t>(length))) {
    problems.push_back(messages::no_memory(length));
    return false;
  }
  fetched<copy_read_back> read = run(steps.session_runtime(), statements::read_back_copy,
                                     {.doc_id = copy.row.new_doc_id}, {.document = &read_back});
  const statement_outcome outcome = read.result.outcome;
  // An interrupt that broke the read-back is the run's one report.
  if (outcome == statement_outcome::failed && interruption::notice() != 0) return false;
  if (outcome == statement_outcome::failed && read.result.status.code != ora_truncated_code) {
    problems.push_back(messages::oracle_error(read.result.status));
    return false;
  }
  bool same =
      outcome == statement_outcome::done && read.row.length == length &&
      read_back.length_word() == length &&
      std::memcmp(read_back.bytes(), copy.document->bytes(), static_cast<std::size_t>(length)) == 0;
  read_back.release();
  if (same)
    steps.output().say(messages::verified(length, name));
  else
    problems.push_back(messages::copy_differs(name));
  return same;
}

}  // namespace eulcp
