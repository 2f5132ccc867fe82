// -copyshares: a copy in another EUL shared with the users and roles of the same names as its
// source was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/host_values.h"
#include "db/runtime.h"
#include "transfer/load_steps.h"

namespace eulcp {

// One share of a source workbook, by its grantee's name.
struct source_share {
  std::string grantee;
  std::string ap_type;
  std::int32_t priv_level = 0;
};

// The shares of the source workbook values.row.source_doc_id, read on the current session; false
// when the query failed (reported).
bool read_source_shares(runtime& rt, host_values& values, std::vector<source_share>& shares);

// Gives the copy (values.row.new_doc_id) one share for each of `shares` whose grantee the current
// session's EUL knows, its AP_ID from that EUL's sequence; a grantee it lacks is named in a note.
// With `unless_held`, a grantee that the copy is shared with already gets no second share. False
// when a statement failed (reported, and the work rolled back through `steps`).
bool carry_shares(load_steps& steps, host_values& values, const std::vector<source_share>& shares,
                  bool unless_held);

}  // namespace eulcp
