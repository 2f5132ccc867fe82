#include "transfer/sets/dump_set.h"

#include <iterator>
#include <optional>
#include <span>
#include <string>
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
void record_of(const set_member& member, const workbook_row& row, eul_version version,
               manifest_workbook& r) {
  // Assigned in place, the texts keep their storage from member to member.
  const bool v4 = version == eul_version::v4;
  r.owner.assign(member.owner);
  r.name.assign(row.doc_name.view());
  r.id = v4 ? std::optional<std::int64_t>(member.doc_id) : std::nullopt;
  r.developer_key.assign(v4 ? row.source_developer_key.view() : std::string_view());
  r.element_state = v4 ? number_of_text(row.element_state_text.view()) : std::nullopt;
  r.created_date.assign(v4 ? row.doc_created_date.view() : std::string_view());
  r.notm = v4 ? number_of_text(row.notm_text.view()) : std::nullopt;
  r.description.assign(row.doc_description.view());
  r.batch = number_of_text(row.batch_text.view());
  r.content_type.assign(row.doc_content_type.view());
  r.created_by.assign(row.doc_created_by.view());
  r.updated_by.assign(row.doc_updated_by.view());
  r.updated_date.assign(row.doc_updated_date.view());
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
bool write_members(runtime& rt, const set_members& members, eul_version version,
                   set_folder_writer& writer, set_progress& progress, long& dumped,
                   const run_output& out, report& problems) {
  std::vector<source_share> shares;
  // One row for every member's columns, one record; each member's document goes to its file as
  // its pieces come, the file made at the first, when the columns are known already.
  workbook_copy copy;
  manifest_workbook record;
  const set_member* member = nullptr;
  bool begun = false;
  document_output document{.write = [&](std::span<const unsigned char> piece) {
    if (!begun) {
      record_of(*member, copy.row, version, record);
      if (!writer.begin_workbook(record)) return false;
      begun = true;
    }
    return writer.write_piece(piece.data(), piece.size());
  }};
  // A failure while a member is read or written names it, right after its report; a version 4
  // member whose row could not be read, by its id.
  auto failed_in = [&](const set_member& m) {
    take_problems(problems, writer);
    std::string_view name = copy.row.doc_name.view();
    std::string id = std::to_string(m.doc_id);
    if (interruption::notice() == 0)
      problems.push_back(messages::in_workbook(!name.empty()     ? name
                                               : !m.name.empty() ? m.name
                                                                 : id,
                                               m.owner));
    return false;
  };
  for (std::size_t k = 0; k < members.size(); ++k) {
    const set_member m = members[k];
    member = &m;
    begun = false;
    copy.row.doc_name.assign("");  // a row that could not be read leaves it so
    member_read read = read_set_member(rt, m, version, copy, document, problems);
    if (read == member_read::failed) return failed_in(m);
    const std::string_view name = copy.row.doc_name.view();
    progress.begin(name);
    if (read == member_read::no_document) {
      progress.make_room();
      out.say(messages::skipped(name, m.owner));
      progress.done(0);
      continue;
    }
    if (!writer.end_workbook(record)) return failed_in(m);
    // The list counted them: most workbooks need no query.
    if (m.shared) {
      if (!read_source_shares(rt, m.doc_id, shares, problems)) return failed_in(m);
      for (const source_share& s : shares)
        if (!writer.add_share({record.file, s.grantee, s.ap_type, s.priv_level}))
          return failed_in(m);
    }
    progress.make_room();
    out.say(messages::dumped(name, m.owner, copy.document_length, record.file));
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
  set_members members;
  if (transfer_result r = select_set(rt, filters, version, members,
                                     [](std::string_view, std::string_view) { return true; });
      r != transfer_result::done) {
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
  say_once_kept([&] {
    progress.clear();  // before the last line, which shares the terminal with it
    out.say(messages::dumped_count(dumped));
  });
  return transfer_result::done;
}

}  // namespace eulcp
