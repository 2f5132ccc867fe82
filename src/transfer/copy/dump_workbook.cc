#include "transfer/copy/dump_workbook.h"

#include <optional>
#include <utility>

#include "db/interruption.h"
#include "db/run_statement.h"
#include "transfer/copy/workbook_file.h"
#include "transfer/transfer_messages.h"

namespace eulcp {
namespace {

// Runs the statements in order while each finds its row.
statement_outcome run_in_turn(runtime& rt, host_values& values,
                              std::initializer_list<const statement*> in_turn, report& problems) {
  statement_outcome outcome = statement_outcome::done;
  for (const statement* s : in_turn) {
    statement_result result = run_statement(rt, values, *s);
    messages::add_failure(problems, result);
    outcome = result.outcome;
    if (outcome != statement_outcome::done) break;
  }
  return outcome;
}

}  // namespace

transfer_result dump_workbook(runtime& rt, host_values& values, std::string_view path,
                              eul_version version, const run_output& out) {
  const bool v3 = version == eul_version::v3;
  report problems;
  auto failed = [&](std::optional<message> m = std::nullopt) {
    if (m) problems.push_back(std::move(*m));
    return transfer_result{transfer_result::failed, std::move(problems)};
  };
  workbook_file_writer file;
  if (!file.open(path)) {
    // A pipe waited for until an interrupt came: the interrupt is what the run reports.
    if (interruption::notice() == 0) return failed(messages::output_not_opened());
    return failed();
  }
  // What the run said goes ahead of the document where both share one file.
  if (file.writes_directly()) out.flush();

  statement_outcome size =
      v3 ? run_in_turn(rt, values, {&statements::v3_document_size}, problems)
         : run_in_turn(rt, values, {&statements::v4_owner_for_size, &statements::v4_document_size},
                       problems);
  if (size == statement_outcome::no_row) return failed(messages::workbook_not_found());
  if (size != statement_outcome::done) return failed();

  // A negative length leaves no room; the capacity bounds any other.
  std::int32_t room = values.document_length < 0                   ? 0
                      : values.document_length > document_capacity ? document_capacity
                                                                   : values.document_length;
  if (!values.document_buffer.allocate(static_cast<std::size_t>(room)))
    return failed(messages::no_memory(room));
  values.document_buffer.set_length_word(values.document_length);

  statement_outcome content =
      v3 ? run_in_turn(rt, values, {&statements::v3_document_content}, problems)
         : run_in_turn(rt, values,
                       {&statements::v4_owner_for_content, &statements::v4_document_content},
                       problems);
  if (content != statement_outcome::done) {
    values.document_buffer.release();
    if (content == statement_outcome::no_row) return failed(messages::workbook_not_found());
    return failed();
  }

  // Only a fetch that found its row sets the length word to what it delivered. A row without
  // a document (NULL or empty, whatever DOC_LENGTH says) is no workbook: an empty file would be
  // taken for one.
  std::int32_t delivered = values.document_buffer.length_word();
  if (delivered <= 0) {
    values.document_buffer.release();
    return failed(messages::no_document());
  }
  bool written = file.write(values.document_buffer.bytes(), static_cast<std::size_t>(delivered));
  values.document_buffer.release();
  // An interrupted dump leaves the file as the open made it: nothing is put in place.
  if (interruption::notice() != 0) return failed();
  if (!written || !file.commit()) return failed(messages::output_not_written());
  return transfer_result::done;
}

}  // namespace eulcp
