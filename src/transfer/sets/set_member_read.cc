#include "transfer/sets/set_member_read.h"

#include <string>
#include <string_view>

#include "db/interruption.h"
#include "db/run_statement.h"
#include "db/statement_catalogue.h"
#include "transfer/transfer_messages.h"

namespace eulcp {

namespace {

// The document piece by piece: the stored DOC_LENGTH, which may be wrong, NULL or 0, never sizes
// or cuts the read.
template <class In>
member_read read_document(runtime& rt, const typed_statement<In, fetched_document>& s, const In& in,
                          std::string_view name, workbook_copy& copy, document_output& document,
                          report& problems) {
  document.length = 0;
  document.was_held = false;
  statement_result found = run(rt, s, in, {.document = &document}).result;
  messages::add_failure(problems, found);
  if (found.outcome == statement_outcome::no_row)
    problems.push_back(messages::not_in_source(name));
  if (found.outcome != statement_outcome::done) return member_read::failed;
  copy.document_length = document.length;
  return copy.document_length > 0 ? member_read::read : member_read::no_document;
}

}  // namespace

member_read read_set_member(runtime& rt, const set_member& member, eul_version version,
                            workbook_copy& copy, document_output& document, report& problems) {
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

  return v3 ? read_document(rt, statements::v3_document_content, v3_member, name, copy, document,
                            problems)
            : read_document(rt, statements::v4_set_document, v4_member, name, copy, document,
                            problems);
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
