// The dump: one workbook of the source EUL into the workbook file, byte for byte.
#pragma once

#include <string_view>

#include "db/host_types.h"
#include "db/runtime.h"
#include "db/statement_records.h"
#include "transfer/copy/dumped_document.h"
#include "transfer/copy/eul_version.h"
#include "transfer/run_output.h"
#include "transfer/transfer_result.h"

namespace eulcp {

// Reads the workbook `source` names from DIS_DOCS_ of a version 3 EUL, else from the EUL4_
// tables; changes no row. With `written`, what went into the file is told there for a load of the
// same run: the file itself may have been replaced by then.
transfer_result dump_workbook(runtime& rt, const named_workbook_of_owner& source,
                              std::string_view path, eul_version version, const run_output& out,
                              dumped_document* written = nullptr);

}  // namespace eulcp
