// -copyshares: a copy in another EUL shared with the users and roles of the same names as its
// source was.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/runtime.h"
#include "transfer/copy/load_steps.h"
#include "transfer/report.h"
#include "transfer/run_output.h"

namespace eulcp {

// One share of a source workbook, by its grantee's name.
struct source_share {
  std::string grantee;
  std::string ap_type;
  std::int64_t priv_level = 0;
};

// The shares of the source workbook `doc_id`, read on the current session; false when the query
// failed, its report added to `problems`.
bool read_source_shares(runtime& rt, std::int64_t doc_id, std::vector<source_share>& shares,
                        report& problems);

// The grantees that the target lacks, each named once in a run: after the copy that first names
// it, not again for every copy shared with it.
class missing_grantees {
 public:
  void note(std::string_view grantee);
  // Names each grantee noted since the last call that the run has not named yet.
  void tell(const run_output& out);

 private:
  std::set<std::string, std::less<>> told_;
  std::vector<std::string> untold_;
};

// Gives the copy `copy_id` one share for each of `shares` whose grantee the current
// session's EUL knows, its AP_ID from that EUL's sequence; a grantee it lacks is noted in
// `missing`. With `unless_held`, a grantee that the copy is shared with already gets no second
// share. False when a statement failed or a share is not there after its insert (reported, and
// the work rolled back through `steps`); `copy_name` names the copy then.
bool carry_shares(load_steps& steps, std::int64_t copy_id, std::string_view copy_name,
                  const std::vector<source_share>& shares, bool unless_held,
                  missing_grantees& missing);

}  // namespace eulcp
