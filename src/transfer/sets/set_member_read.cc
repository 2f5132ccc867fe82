#include "transfer/sets/set_member_read.h"

#include <optional>
#include <string>
#include <string_view>

#include "db/interruption.h"
#include "db/run_statement.h"
#include "db/statement_catalogue.h"
#include "transfer/transfer_messages.h"

namespace eulcp {

namespace {

// The document fetched into a block of `room` bytes; none when there is no memory for it.
template <class In>
std::optional<statement_result> fetch_document(runtime& rt,
                                               const typed_statement<In, fetched_document>& s,
                                               const In& in, document_block& document,
                                               std::int32_t room, report& problems) {
  if (!document.allocate(static_cast<std::size_t>(room))) {
    problems.push_back(messages::no_memory(room));
    return std::nullopt;
  }
  return run(rt, s, in, {.document = &document}).result;
}

bool truncated(const statement_result& result) {
  return result.failed() && result.status.code == ora_truncated_code && interruption::notice() == 0;
}

// The document into a block of the most a document may be: the stored DOC_LENGTH, which may
// be wrong, NULL or 0, never sizes or cuts the read. Past that room it is told as too large.
template <class In>
member_read read_document(runtime& rt, const typed_statement<In, fetched_document>& s, const In& in,
                          std::string_view name, const set_member& member, workbook_copy& copy,
                          document_block& document, report& problems) {
  std::optional<statement_result> found =
      fetch_document(rt, s, in, document, document_capacity, problems);
  if (!found) return member_read::failed;
  if (truncated(*found)) {
    document.release();
    problems.push_back(messages::member_too_large(name, member.owner));
    return member_read::failed;
  }
  messages::add_failure(problems, *found);
  if (found->outcome == statement_outcome::no_row)
    problems.push_back(messages::not_in_source(name));
  if (found->outcome != statement_outcome::done) return member_read::failed;
  copy.document = &document;
  copy.document_length = document.length_word();
  return copy.document_length > 0 ? member_read::read : member_read::no_document;
}

}  // namespace

member_read read_set_member(runtime& rt, const set_member& member, eul_version version,
                            workbook_copy& copy, document_block& document, report& problems) {
  const bool v3 = version == eul_version::v3;
  const std::string v3_name = v3 ? std::string(member.name) : std::string();
  named_workbook_of_owner v3_member{.name = v3_name.c_str()};
  v3_member.owner.assign(member.owner);  // the EUL held it, so it fits
  const workbook_id v4_member{.doc_id = member.doc_id};
  // The row is filled in place: of a set's many members, none is copied or cleared.
  workbook_row& row = copy.row;
  statement_result found = v3 ? run_into(rt, statements::v3_set_row, v3_member, row)
                              : run_into(rt, statements::v4_set_row, v4_member, row);
  messages::add_failure(problems, found);
  // A version 4 member is known by its id alone until its row is read.
  if (found.outcome == statement_outcome::no_row)
    problems.push_back(messages::not_in_source(v3 ? v3_name : std::to_string(member.doc_id)));
  if (found.outcome != statement_outcome::done) return member_read::failed;
  row.source_doc_id = member.doc_id;
  const std::string_view name = v3 ? std::string_view(v3_name) : row.doc_name.view();
  // A version 3 EUL has no element state: its copy gets 0, as a single copy's does.
  if (v3) row.element_state_text.assign("0");

  return v3 ? read_document(rt, statements::v3_document_content, v3_member, name, member, copy,
                            document, problems)
            : read_document(rt, statements::v4_set_document, v4_member, name, member, copy,
                            document, problems);
}

source_snapshot::source_snapshot(runtime& rt) : rt_(rt) {}

source_snapshot::~source_snapshot() {
  if (!begun_) return;
  std::size_t current = rt_.current_session();
  if (rt_.use_session(session_)) {
    run(rt_, statements::end_reading);  // nothing of it to undo or report
    rt_.use_session(current);
  }
}

bool source_snapshot::begin(report& problems) {
  if (begun_) return true;
  session_ = rt_.current_session();
  statement_result result = run(rt_, statements::begin_reading);
  messages::add_failure(problems, result);
  begun_ = !result.failed();
  return begun_;
}

}  // namespace eulcp
