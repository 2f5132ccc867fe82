#include "transfer/load_set.h"

#include <vector>

#include "transfer/set_folder_reader.h"
#include "transfer/set_selection.h"
#include "transfer/transfer_messages.h"

namespace eulcp {
namespace {

std::int32_t as_int(const std::optional<std::int64_t>& n) {
  return static_cast<std::int32_t>(n.value_or(0));
}

// The columns a copy takes from its record, as a single load takes them from the source row;
// false when a text is longer than the row can hold.
bool fill_row(const manifest_workbook& r, workbook_row& row) {
  row.doc_batch = as_int(r.batch);
  row.doc_element_state = as_int(r.element_state);
  row.notm = as_int(r.notm);
  return row.doc_name.assign(r.name) && row.doc_content_type.assign(r.content_type) &&
         row.doc_created_by.assign(r.created_by) && row.doc_updated_by.assign(r.updated_by) &&
         row.doc_description.assign(r.description);
}

// Every record of the set fits before anything is changed.
bool records_fit(const std::vector<const manifest_workbook*>& records) {
  for (const manifest_workbook* r : records) {
    workbook_row row;
    if (!fill_row(*r, row)) {
      print_manifest_value_too_long(r->file);
      return false;
    }
  }
  return true;
}

}  // namespace

transfer_result load_set(runtime& rt, host_values& values, std::string_view folder,
                         const set_copy_request& request) {
  set_folder_reader reader;
  if (!reader.open(folder)) {
    print_set_rolled_back();
    return transfer_result::failed;
  }
  std::vector<const manifest_workbook*> records;
  std::vector<set_copy> copies;
  for (const manifest_workbook& r : reader.workbooks()) {
    if (!kept_by_filters(r.owner, r.name, values.owner_filter.view(), values.workbook_name))
      continue;
    records.push_back(&r);
    copies.push_back({r.name, r.owner});
  }
  if (!records_fit(records)) {
    print_set_rolled_back();
    return transfer_result::failed;
  }
  return copy_set(rt, values, request, copies,
                  [&](std::size_t k, std::vector<source_share>* shares) {
                    const manifest_workbook& r = *records[k];
                    fill_row(r, values.row);  // it fits: every record was tried
                    if (!reader.read(r, values.document_buffer)) return false;
                    values.document_length = values.document_buffer.length_word();
                    if (shares != nullptr) {
                      shares->clear();
                      for (const manifest_share& s : reader.shares_of(r.file))
                        shares->push_back({s.grantee, s.ap_type, as_int(s.priv_level)});
                    }
                    return true;
                  });
}

}  // namespace eulcp
