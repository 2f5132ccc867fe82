// Which EUL a workbook is read from: a version 3 EUL keeps its workbooks in DIS_DOCS_, without
// ids, shares or version 4's columns.
#pragma once

namespace eulcp {

enum class eul_version { v3, v4 };

}  // namespace eulcp
