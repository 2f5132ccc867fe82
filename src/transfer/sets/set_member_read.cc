#include "transfer/sets/set_member_read.h"

#include <optional>

#include "db/interruption.h"
#include "db/run_statement.h"
#include "transfer/transfer_messages.h"

namespace eulcp {

namespace {

// The document fetched into a block of `room` bytes; none when there is no memory for it.
std::optional<statement_result> fetch_document(runtime& rt, host_values& values, const statement& s,
                                               std::int32_t room, report& problems) {
  if (!values.document_buffer.allocate(static_cast<std::size_t>(room))) {
    problems.push_back(messages::no_memory(room));
    return std::nullopt;
  }
  return execute_statement(rt, values, s);
}

bool truncated(const statement_result& result) {
  return result.failed() && result.status.code == ora_truncated_code && interruption::notice() == 0;
}

// A document longer than its room is fetched once more into a block of the most a document may
// be: past that it is told as too large, within it refused as longer than its recorded length.
member_read read_document(runtime& rt, host_values& values, const set_member& member,
                          eul_version version, std::int32_t room, report& problems) {
  const statement& s =
      version == eul_version::v3 ? statements::v3_document_content : statements::v4_set_document;
  std::optional<statement_result> found = fetch_document(rt, values, s, room, problems);
  if (!found) return member_read::failed;
  bool over_limit = false;
  if (truncated(*found)) {
    if (room < document_capacity) {
      std::optional<statement_result> again =
          fetch_document(rt, values, s, document_capacity, problems);
      if (!again) return member_read::failed;
      if (again->outcome == statement_outcome::done) {
        found->status = truncated_status();
      } else {
        over_limit = truncated(*again);
        found = std::move(again);
      }
    } else {
      over_limit = true;
    }
  }
  if (over_limit) {
    values.document_buffer.release();
    problems.push_back(messages::member_too_large(member.name, member.owner));
    return member_read::failed;
  }
  messages::add_failure(problems, *found);
  if (found->outcome == statement_outcome::no_row)
    problems.push_back(messages::not_in_source(member.name));
  if (found->outcome != statement_outcome::done) return member_read::failed;
  values.document_length = values.document_buffer.length_word();
  return values.document_length > 0 ? member_read::read : member_read::no_document;
}

member_read read_row_and_document(runtime& rt, host_values& values, const set_member& member,
                                  eul_version version, report& problems) {
  workbook_row& row = values.row;
  row.source_doc_id = member.doc_id;
  values.workbook_name = member.name.c_str();
  values.source_schema.assign(member.owner);  // the EUL held it, so it fits
  statement_result row_read = run_statement(
      rt, values, version == eul_version::v3 ? statements::v3_set_row : statements::v4_set_row);
  messages::add_failure(problems, row_read);
  statement_outcome found = row_read.outcome;
  if (found == statement_outcome::no_row) problems.push_back(messages::not_in_source(member.name));
  if (found != statement_outcome::done) return member_read::failed;

  // The recorded length sizes the room: a stored document longer than it is refused.
  std::int32_t room = row.source_doc_length < 0                   ? 0
                      : row.source_doc_length > document_capacity ? document_capacity
                                                                  : row.source_doc_length;
  return read_document(rt, values, member, version, room, problems);
}

}  // namespace

member_read read_set_member(runtime& rt, host_values& values, const set_member& member,
                            eul_version version, report& problems) {
  const char* filter = values.workbook_name;  // the workbook= text, which outlives the member
  member_read read = read_row_and_document(rt, values, member, version, problems);
  values.workbook_name = filter;
  return read;
}

source_snapshot::source_snapshot(runtime& rt, host_values& values) : rt_(rt), values_(values) {}

source_snapshot::~source_snapshot() {
  if (!begun_) return;
  std::size_t current = rt_.current_session();
  if (rt_.use_session(session_)) {
    execute_statement(rt_, values_, statements::end_reading);  // nothing of it to undo or report
    rt_.use_session(current);
  }
}

bool source_snapshot::begin(report& problems) {
  if (begun_) return true;
  session_ = rt_.current_session();
  statement_result result = run_statement(rt_, values_, statements::begin_reading);
  messages::add_failure(problems, result);
  begun_ = !result.failed();
  return begun_;
}

}  // namespace eulcp
