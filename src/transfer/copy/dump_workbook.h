// The dump: one workbook of the source EUL into the workbook file, byte for byte.
#pragma once

#include <string_view>

#include "db/host_values.h"
#include "db/runtime.h"
#include "transfer/transfer_result.h"

namespace eulcp {

// Reads DIS_DOCS_ when `v3` is set, else the EUL4_ tables; changes no row.
transfer_result dump_workbook(runtime& rt, host_values& values, std::string_view path, bool v3);

}  // namespace eulcp
