// action=dump -all: every workbook of a selection into a folder, with its manifests.
#pragma once

#include <string_view>

#include "db/runtime.h"
#include "db/statement_records.h"
#include "transfer/copy/eul_version.h"
#include "transfer/run_output.h"
#include "transfer/transfer_result.h"

namespace eulcp {

// The set is what a list with `filters` shows of the current session's EUL. The folder holds the
// whole set or does not appear; the run changes no row.
transfer_result dump_set(runtime& rt, const list_filters& filters, std::string_view folder,
                         eul_version version, const run_output& out);

}  // namespace eulcp
