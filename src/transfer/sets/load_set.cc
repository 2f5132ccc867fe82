#include "transfer/sets/load_set.h"

#include <optional>
#include <utility>
#include <vector>

#include "transfer/folder/set_folder_reader.h"
#include "transfer/sets/set_numbers.h"
#include "transfer/sets/set_selection.h"
#include "transfer/transfer_messages.h"

namespace eulcp {
namespace {

std::int64_t as_int(const std::optional<std::int64_t>& n) {
  return n.value_or(0);
}

// The columns a copy takes from its record, as a single load takes them from the source row, an
// empty number as NULL; false when a text is longer than the row can hold.
bool fill_row(const manifest_workbook& r, workbook_row& row) {
  set_number_text(row.batch_text, r.batch);
  set_number_text(row.element_state_text, r.element_state);
  set_number_text(row.notm_text, r.notm);
  return row.doc_name.assign(r.name) && row.doc_content_type.assign(r.content_type) &&
         row.doc_created_by.assign(r.created_by) && row.doc_updated_by.assign(r.updated_by) &&
         row.doc_description.assign(r.description);
}

// Every record of the set must fit before anything is changed.
bool fits(const manifest_workbook& r) {
  workbook_row row;
  return fill_row(r, row);
}

}  // namespace

transfer_result load_set(runtime& rt, const list_filters& filters, logon& connect,
                         std::string_view folder, const copy_request& request,
                         const run_output& out) {
  set_folder_reader reader;
  auto refused = [&](std::optional<message> m = std::nullopt) {
    report& problems = reader.problems();
    if (m) problems.push_back(std::move(*m));
    problems.push_back(messages::set_rolled_back());
    return transfer_result{transfer_result::failed, std::move(problems)};
  };
  if (!reader.open(folder)) return refused();
  // Said once and the set goes on: its copies are shared with nobody.
  if (request.copyshares && reader.without_shares_manifest())
    out.say(messages::no_shares_manifest(folder));
  auto kept = [&](const manifest_workbook& r) {
    return kept_by_filters(r.owner, r.name, filters.owner.view(), filters.name);
  };
  // The set is the manifest's records, read again for each pass over them: one record at a time
  // is held, whatever the set's count.
  manifest_workbook r;
  document_input document;  // the member's file, read while its copy goes in
  return copy_set(
      rt, connect, request,
      [&](const std::function<void(const set_copy&)>& each) {
        reader.rewind();
        for (;;) {
          set_folder_reader::next next = reader.next_workbook(r, false);
          if (next == set_folder_reader::next::end) return transfer_result{};
          if (next == set_folder_reader::next::failed) return refused();
          if (!kept(r)) continue;
          if (!fits(r)) return refused(messages::manifest_value_too_long(r.file));
          // A record of no bytes is a workbook that held no document: it is passed over unread.
          each({r.name, r.owner, r.bytes == 0});
        }
      },
      [&](std::size_t k, set_copy& c, workbook_copy& copy, std::vector<source_share>* shares,
          report& problems) {
        // The reader's problems are those of this member: it stops at the first.
        auto failed = [&] {
          for (message& m : reader.problems()) problems.push_back(std::move(m));
          reader.problems().clear();
          return member_read::failed;
        };
        if (k == 0) reader.rewind();
        for (;;) {
          set_folder_reader::next next = reader.next_workbook(r, shares != nullptr);
          if (next == set_folder_reader::next::failed) return failed();
          if (next == set_folder_reader::next::end) {  // fewer records than the walk found
            reader.problems().push_back(messages::manifest_changed());
            return failed();
          }
          if (kept(r)) break;
        }
        c = {r.name, r.owner, r.bytes == 0};
        if (!fill_row(r, copy.row)) {  // every record was tried: the manifest changed since
          reader.problems().push_back(messages::manifest_changed());
          return failed();
        }
        if (c.empty) return member_read::no_document;
        if (!reader.open_document(r, document, problems)) return failed();
        copy.document = &document;
        copy.document_length = document.length;
        if (copy.document_length <= 0) return member_read::no_document;
        if (shares != nullptr) {
          shares->clear();
          for (const manifest_share& s : reader.shares())
            shares->push_back({s.grantee, s.ap_type, as_int(s.priv_level)});
        }
        return member_read::read;
      },
      out);
}

}  // namespace eulcp
