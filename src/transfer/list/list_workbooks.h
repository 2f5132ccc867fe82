// action=list: which workbooks an EUL holds, as an aligned table or as CSV. It reads only.
#pragma once

#include <cstdio>

#include "db/host_values.h"
#include "db/runtime.h"
#include "transfer/transfer_result.h"

namespace eulcp {

struct list_request {
  bool v3;
  bool csv;  // CSV on standard output, and the error report on standard error
};

// Lists the workbooks of the current session's EUL that values.owner_filter and the
// workbook= text (values.workbook_name) keep, sorted by owner, name and id.
transfer_result list_workbooks(runtime& rt, host_values& values, const list_request& request);

}  // namespace eulcp
