// The copies of a set, into the target EUL in one transaction: every check before the first
// change, the workbooks a copy replaces deleted before the first copy of their name and owner goes
// in, one commit at the end.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "db/runtime.h"
#include "db/statement_records.h"
#include "transfer/copy/carry_shares.h"
#include "transfer/copy/copy_request.h"
#include "transfer/report.h"
#include "transfer/run_output.h"
#include "transfer/sets/set_member_read.h"
#include "transfer/transfer_result.h"

namespace eulcp {

// A copy as the set knows it before its document is read.
struct set_copy {
  std::string name;
  std::string owner;   // empty when the source workbook has none
  bool empty = false;  // known to hold no document: passed over, never read
};

// Puts copy k's columns into copy.row, its document into `document` (the one block of the set,
// copy.document and copy.document_length then saying so) and, when `shares` is given, its
// source's shares there. Any session may be left current. Failed when the set must end: the
// reason is reported.
using copy_source =
    std::function<member_read(std::size_t k, workbook_copy& copy, document_block& document,
                              std::vector<source_share>* shares, report& problems)>;

// Runs on the current session, the source's, until the target's connect, which logs on with
// `connect`, the run's connect variable. Prints a line per copy and the count; a failure rolls
// the whole set back and says so.
transfer_result copy_set(runtime& rt, logon& connect, const copy_request& request,
                         const std::vector<set_copy>& copies, const copy_source& source,
                         const run_output& out);

}  // namespace eulcp
