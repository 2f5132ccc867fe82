#include "transfer/copy/verify_copy.h"

#include <span>

#include "platform/digest.h"

#include "db/interruption.h"
#include "db/run_statement.h"
#include "db/statement_catalogue.h"
#include "transfer/transfer_messages.h"

namespace eulcp {

bool verify_copy(load_steps& steps, const workbook_copy& copy,
                 const std::array<unsigned char, 32>& sent) {
  report& problems = steps.problems();
  const std::int64_t length = copy.document_length;
  const std::string_view name = copy.row.doc_name.view();
  // No more than the file's bytes: a longer stored copy is refused and so differs.
  platform::sha256_digest digest;
  document_output read_back{.limit = length, .write = [&](std::span<const unsigned char> piece) {
                              return digest.update(piece.data(), piece.size());
                            }};
  fetched<copy_read_back> read = run(steps.session_runtime(), statements::read_back_copy,
                                     {.doc_id = copy.row.new_doc_id}, {.document = &read_back});
  const statement_outcome outcome = read.result.outcome;
  // An interrupt that broke the read-back is the run's one report.
  if (outcome == statement_outcome::failed && interruption::notice() != 0) return false;
  if (outcome == statement_outcome::failed && read.result.status.code != ora_truncated_code) {
    problems.push_back(messages::oracle_error(read.result.status));
    return false;
  }
  std::array<unsigned char, 32> got{};
  bool same = outcome == statement_outcome::done && read.row.length == length &&
              read_back.length == length && digest.finish(got) && got == sent;
  if (same)
    steps.output().say(messages::verified(length, name));
  else
    problems.push_back(messages::copy_differs(name));
  return same;
}

}  // namespace eulcp
