/*
 * Fetches one workbook of a set from the source database in two statements, first its row and then
 * its document, exchanging binds and results through the shared host_values. source_snapshot
 * brackets such reads: begin() starts the reading on the current session, and the destructor ends
 * it on that same session.
 */
#include "transfer/set_member_read.h"

#include "db/run_statement.h"
#include "transfer/transfer_messages.h"

namespace eulcp {

namespace {

// The order matters: the row supplies the length that sizes the buffer for the document.
// workbook_name points into the member's own string afterwards, which read_set_member() undoes.
bool read_row_and_document(runtime& rt, host_values& values, const set_member& member, bool v3) {
  workbook_row& row = values.row;
  row.source_doc_id = member.doc_id;
  values.workbook_name = member.name.c_str();
  values.source_schema.assign(member.owner);  // the EUL held it, so it fits
  statement_outcome found = run_statement(rt, values, v3 ? stmt::v3_set_row : stmt::v4_set_row);
  if (found == statement_outcome::no_row) print_not_in_source(member.name);
  if (found != statement_outcome::done) return false;

  // The recorded length sizes the room: a stored document longer than it is refused.
  std::int32_t room = row.source_doc_length < 0                   ? 0
                      : row.source_doc_length > document_capacity ? document_capacity
                                                                  : row.source_doc_length;
  // A negative length gives a room of 0 and one above document_capacity is held to it.
  if (!values.document_buffer.allocate(static_cast<std::size_t>(room))) {
    print_no_memory(room);
    return false;
  }
  found = run_statement(rt, values, v3 ? stmt::v3_document_content : stmt::v4_set_document);
  if (found == statement_outcome::no_row) print_not_in_source(member.name);
  if (found != statement_outcome::done) return false;
  // The statement leaves the real length in the block's length word; zero or less means there is
  // no document to use.
  values.document_length = values.document_buffer.length_word();
  if (values.document_length <= 0) {
    print_no_document();
    return false;
  }
  return true;
}

}  // namespace

// Puts the filter back whether the read worked or not; otherwise values would keep a pointer into
// a member that may be gone.
bool read_set_member(runtime& rt, host_values& values, const set_member& member, bool v3) {
  const char* filter = values.workbook_name;  // the workbook= text, which outlives the member
  bool read = read_row_and_document(rt, values, member, v3);
  values.workbook_name = filter;
  return read;
}

source_snapshot::source_snapshot(runtime& rt, host_values& values) : rt_(rt), values_(values) {}

// The current session may have changed since begin(), so this switches to the one recorded there
// and then back.
source_snapshot::~source_snapshot() {
  if (!begun_) return;
  std::size_t current = rt_.current_session();
  if (rt_.use_session(session_)) {
    execute_statement(rt_, values_, stmt::end_reading);  // nothing of it to undo or report
    rt_.use_session(current);
  }
}

bool source_snapshot::begin() {
  if (begun_) return true;
  session_ = rt_.current_session();
  // Any outcome but failed counts as begun; after a failure the destructor does nothing and
  // begin() can be tried again.
  begun_ = run_statement(rt_, values_, stmt::begin_reading) != statement_outcome::failed;
  return begun_;
}

}  // namespace eulcp
