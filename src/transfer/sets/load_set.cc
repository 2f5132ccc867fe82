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
  // The records are made again from the manifest's text when they are needed: a set of many
  // workbooks holds only their names and owners meanwhile.
  std::vector<std::size_t> records;
  std::vector<set_copy> copies;
  for (std::size_t k = 0; k < reader.workbook_count(); ++k) {
    manifest_workbook r;
    if (!reader.workbook(k, r)) return refused();
    if (!kept_by_filters(r.owner, r.name, filters.owner.view(), filters.name)) continue;
    if (!fits(r)) return refused(messages::manifest_value_too_long(r.file));
    records.push_back(k);
    // A record of no bytes is a workbook that held no document: it is passed over unread.
    bool empty = r.bytes == 0;
    copies.push_back({std::move(r.name), std::move(r.owner), empty});
  }
  return copy_set(
      rt, connect, request, copies,
      [&](std::size_t k, workbook_copy& copy, document_block& document,
          std::vector<source_share>* shares, report& problems) {
        manifest_workbook r;
        // The reader's problems are those of this member: it stops at the first.
        auto failed = [&] {
          for (message& m : reader.problems()) problems.push_back(std::move(m));
          reader.problems().clear();
          return member_read::failed;
        };
        if (!reader.workbook(records[k], r)) return failed();
        fill_row(r, copy.row);  // it fits: every record was tried
        if (!reader.read(r, document)) return failed();
        copy.document_length = document.length_word();
        if (copy.document_length <= 0) return member_read::no_document;
        if (shares != nullptr) {
          shares->clear();
          for (const manifest_share& s : reader.shares_of(r.file))
            shares->push_back({s.grantee, s.ap_type, as_int(s.priv_level)});
        }
        return member_read::read;
      },
      out);
}

}  // namespace eulcp
