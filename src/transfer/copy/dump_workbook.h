// The dump: one workbook of the source EUL into the workbook file, byte for byte.
#pragma once

#include <string_view>

#include "db/host_values.h"
#include "db/runtime.h"
#include "transfer/copy/eul_version.h"
#include "transfer/run_output.h"
#include "transfer/transfer_result.h"

namespace eulcp {

// Reads DIS_DOCS_ from a version 3 EUL, else the EUL4_ tables; changes no row.
transfer_result dump_workbook(runtime& rt, host_values& values, std::string_view path,
                              eul_version version, const run_output& out);

}  // namespace eulcp
