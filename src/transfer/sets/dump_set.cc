#include "transfer/sets/dump_set.h"

#include <iterator>
#include <utility>
#include <vector>

#include "db/interruption.h"
#include "transfer/copy/carry_shares.h"
#include "transfer/folder/set_folder_writer.h"
#include "transfer/sets/set_member_read.h"
#include "transfer/sets/set_numbers.h"
#include "transfer/sets/set_progress.h"
#include "transfer/sets/set_selection.h"
#include "transfer/transfer_messages.h"

namespace eulcp {
namespace {

// What the manifest keeps of the row the member's read left. A version 3 EUL has no ids,
// developer keys, element states, creation dates or NOTM; its content type and creator are
// those a copy of it gets.
manifest_workbook record_of(const set_member& member, const workbook_row& row,
                            eul_version version) {
  manifest_workbook r;
  r.owner = member.owner;
  r.name = std::string(row.doc_name.view());
  if (version == eul_version::v4) {
    r.id = member.doc_id;
    r.developer_key = std::string(row.source_developer_key.view());
    r.element_state = number_of_text(row.element_state_text.view());
    r.created_date = std::string(row.doc_created_date.view());
    r.notm = number_of_text(row.notm_text.view());
  }
  r.description = std::string(row.doc_description.view());
  r.batch = number_of_text(row.batch_text.view());
  r.content_type = std::string(row.doc_content_type.view());
  r.created_by = std::string(row.doc_created_by.view());
  r.updated_by = std::string(row.doc_updated_by.view());
  r.updated_date = std::string(row.doc_updated_date.view());
  return r;
}

void take_problems(report& into, set_folder_writer& writer) {
  report& taken = writer.problems();
  into.insert(into.end(), std::make_move_iterator(taken.begin()),
              std::make_move_iterator(taken.end()));
  taken.clear();
}

// What went wrong, the writer's own failure among it, then the folder removed: a folder in place
// stays, whatever failed after.
transfer_result failed(set_folder_writer& writer, report& problems,
                       set_progress* progress = nullptr) {
  take_problems(problems, writer);
  if (progress != nullptr) progress->clear_into(problems);
  if (!writer.in_place()) {
    writer.abandon();
    take_problems(problems, writer);
    // An interrupted set says so too, after the lines of what it dumped.
    problems.push_back(messages::folder_not_written());
  }
  return {transfer_result::failed, std::move(problems)};
}

// Every member into the folder, then the folder into place; false at the first failure, reported.
// `dumped` counts the members written: one without a document is passed over.
bool write_members(runtime& rt, const std::vector<set_member>& members, eul_version version,
                   set_folder_writer& writer, set_progress& progress, long& dumped,
                   const run_output& out, report& problems) {
  std::vector<source_share> shares;
  // One block for every member's document, one row for its columns.
  document_block document;
  workbook_copy copy;
  // A failure while a member is read or written names it, right after its report.
  auto failed_in = [&](const set_member& m) {
    take_problems(problems, writer);
    if (interruption::notice() == 0) problems.push_back(messages::in_workbook(m.name, m.owner));
    return false;
  };
  for (const set_member& m : members) {
    progress.begin(m.name);
    copy = workbook_copy{};
    member_read read = read_set_member(rt, m, version, copy, document, problems);
    if (read == member_read::failed) return failed_in(m);
    if (read == member_read::no_document) {
      document.release();
      progress.make_room();
      out.say(messages::skipped(m.name, m.owner));
      progress.done(0);
      continue;
    }
    manifest_workbook record = record_of(m, copy.row, version);
    auto length = static_cast<std::size_t>(copy.document_length);
    bool written = writer.add(record, document.bytes(), length);
    document.release();
    if (!written) return failed_in(m);
    // The list counted them: most workbooks need no query.
    if (m.shares > 0) {
      if (!read_source_shares(rt, m.doc_id, shares, problems)) return failed_in(m);
      for (const source_share& s : shares)
        if (!writer.add_share({record.file, s.grantee, s.ap_type, s.priv_level}))
          return failed_in(m);
    }
    progress.make_room();
    out.say(messages::dumped(m.name, m.owner, copy.document_length, record.file));
    progress.done(copy.document_length);
    ++dumped;
  }
  if (interruption::notice() != 0 || !writer.finish() || interruption::notice() != 0) return false;
  // Once the rename is sent the set is in place: an interrupt no longer undoes it.
  interruption::settle();
  return writer.put_in_place();
}

}  // namespace

transfer_result dump_set(runtime& rt, const list_filters& filters, std::string_view folder,
                         eul_version version, const run_output& out) {
  set_folder_writer writer;
  writer.late_problems_to(out.say);
  report problems;
  // A version 3 EUL has no shares to write.
  if (!writer.open(folder, version == eul_version::v4)) return failed(writer, problems);
  // The list too is read in the one state the workbooks are read from: the members and their
  // contents are those of one moment of the source.
  source_snapshot snapshot(rt);
  if (!snapshot.begin(problems)) return failed(writer, problems);
  std::vector<set_member> members;
  if (transfer_result r = select_set(rt, filters, version, members); r != transfer_result::done) {
    problems = std::move(r.problems);
    return failed(writer, problems);
  }
  if (members.empty()) {
    problems.push_back(messages::workbook_not_found());
    writer.abandon();
    take_problems(problems, writer);
    return {transfer_result::failed, std::move(problems)};
  }
  set_progress progress(out.progress, members.size());
  long dumped = 0;
  if (!write_members(rt, members, version, writer, progress, dumped, out, problems))
    return failed(writer, problems, &progress);
  progress.clear();  // before the last line, which shares the terminal with it
  out.say(messages::dumped_count(dumped));
  return transfer_result::done;
}

}  // namespace eulcp
