// One workbook of a set read from its EUL: its columns and its document.
#pragma once

#include "db/host_values.h"
#include "db/runtime.h"
#include "transfer/set_selection.h"

namespace eulcp {

// On the current session: the member's columns into values.row, its document into
// values.document_buffer and its length into values.document_length. False, reported, when a
// statement fails, the workbook has gone since the list, or it holds no document.
bool read_set_member(runtime& rt, host_values& values, const set_member& member, bool v3);

}  // namespace eulcp
