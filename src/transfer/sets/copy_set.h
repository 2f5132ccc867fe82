// The copies of a set, into the target EUL in one transaction: every check before the first
// change, the workbooks a copy replaces deleted before the first copy of their name and owner goes
// in, one commit at the end.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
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
  std::string_view name;
  std::string_view owner;  // empty when the source workbook has none
  bool empty = false;      // known to hold no document: it takes no id, and is never read
};

// Goes over the set's copies in their order, before anything is copied, handing each to `each`;
// the set is not held meanwhile, one copy at a time. Anything but done ends the set, with what
// went wrong.
using copy_walk = std::function<transfer_result(const std::function<void(const set_copy&)>& each)>;

// Copy k of those the walk handed over, asked for in their order: its name and owner into `c`
// (in the source's keeping until the next call), its columns into copy.row, its document into
// copy.document (read in pieces while the copy goes in, copy.document_length bytes) and, when
// `shares` is given, its source's shares there. Any session may be left current. Failed when the
// set must end: the reason is reported; a document whose source fails while it is read adds its
// reason to `problems` then.
using copy_source = std::function<member_read(std::size_t k, set_copy& c, workbook_copy& copy,
                                              std::vector<source_share>* shares, report& problems)>;

// Runs on the current session, the source's, until the target's connect, which logs on with
// `connect`, the run's connect variable. Prints a line per copy and the count; a failure rolls
// the whole set back and says so.
transfer_result copy_set(runtime& rt, logon& connect, const copy_request& request,
                         const copy_walk& walk, const copy_source& source, const run_output& out);

}  // namespace eulcp
