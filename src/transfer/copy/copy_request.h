// What a copy is asked to do, one workbook or a set of them.
#pragma once

#include <string>

#include "transfer/copy/eul_version.h"

namespace eulcp {

struct copy_request {
  const std::string* touser = nullptr;    // null: the copy goes into the source EUL
  const std::string* toschema = nullptr;  // a set's: null, each copy owned as its source is
  eul_version source = eul_version::v4;
  bool replace = false;
  bool keepshares = false;  // with replace: the access privileges move to the copy
  bool verify = false;      // the copy is read back and compared before the commit
  bool copyshares = false;  // the source's shares carried to the copy by grantee name

  bool keeps_shares() const { return replace && keepshares; }
};

}  // namespace eulcp
