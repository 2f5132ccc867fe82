// One workbook of a set read from its EUL: its columns and its document.
#pragma once

#include "db/runtime.h"
#include "db/statement_records.h"
#include "transfer/copy/eul_version.h"
#include "transfer/report.h"
#include "transfer/sets/set_selection.h"

namespace eulcp {

enum class member_read {
  read,
  no_document,  // NULL or empty: nothing to copy, nothing reported
  failed,       // why, added to the problems
};

// On the current session: the member's columns into copy.row, its document into `document` in
// pieces (or held where it lies when `document.held` asks for it) and its length into
// copy.document_length. Failed, why added to `problems`, when a statement fails, the workbook
// has gone since the list, or its document is longer than its recorded length.
member_read read_set_member(runtime& rt, const set_member& member, eul_version version,
                            workbook_copy& copy, document_output& document, report& problems);

// The source read as one state while a set's workbooks are read from it, from begin() on the
// current session until the object goes: the set is taken from one moment of the source, and its
// reads cost one lock. Meanwhile programs that write to an embedded source wait.
class source_snapshot {
 public:
  explicit source_snapshot(runtime& rt);
  ~source_snapshot();
  source_snapshot(const source_snapshot&) = delete;
  source_snapshot& operator=(const source_snapshot&) = delete;

  // False, the failure added to `problems`, when the reading could not begin.
  bool begin(report& problems);

 private:
  runtime& rt_;
  std::size_t session_ = 0;
  bool begun_ = false;
};

}  // namespace eulcp
