// The load: a workbook file into a version 4 EUL as a new workbook row, all or nothing.
#pragma once

#include <string>
#include <string_view>

#include "db/host_values.h"
#include "db/runtime.h"
#include "transfer/transfer_result.h"

namespace eulcp {

struct load_request {
  const std::string& file;
  const std::string* touser;  // null when no target connect text was given
  bool replace;
  bool v3;
  bool verify = false;      // the copy is read back and compared before the commit
  bool keepshares = false;  // with replace: the access privileges move to the copy
  bool copyshares = false;  // the source's shares carried to the copy by grantee name
};

transfer_result load_workbook(runtime& rt, host_values& values, const load_request& request);

}  // namespace eulcp
