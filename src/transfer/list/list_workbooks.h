// action=list: which workbooks an EUL holds, as an aligned table or as CSV. It reads only.
#pragma once

#include "db/runtime.h"
#include "db/statement_records.h"
#include "transfer/copy/copy_request.h"
#include "transfer/run_output.h"
#include "transfer/transfer_result.h"

namespace eulcp {

enum class list_format {
  table,
  csv,  // CSV on standard output, and the error report on standard error
};

struct list_request {
  eul_version source = eul_version::v4;
  list_format format = list_format::table;
  // CSV onto a terminal shows each field as names are shown; a file or a pipe gets every byte.
  bool csv_onto_terminal = false;
};

// Lists the workbooks of the current session's EUL that `filters` keep (fromschema= and the
// workbook= text), sorted by owner, name and id.
transfer_result list_workbooks(runtime& rt, const list_filters& filters,
                               const list_request& request, const run_output& out);

}  // namespace eulcp
