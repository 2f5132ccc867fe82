#include "transfer/sets/both_set.h"

#include <utility>

#include "transfer/sets/set_member_read.h"
#include "transfer/sets/set_selection.h"

namespace eulcp {

transfer_result both_set(runtime& rt, const list_filters& filters, logon& connect,
                         const copy_request& request, const run_output& out) {
  // The list too is read in the one state that the workbooks are read from, so the members and
  // their contents are those of one moment of the source. Without touser= the source is the
  // target, and the set's own changes join that transaction.
  source_snapshot snapshot(rt);
  report not_begun;
  if (!snapshot.begin(not_begun)) return {transfer_result::failed, std::move(not_begun)};
  std::vector<set_member> members;
  if (transfer_result r = select_set(rt, filters, request.source, members);
      r != transfer_result::done)
    return r;
  std::vector<set_copy> copies;
  copies.reserve(members.size());
  for (const set_member& m : members) copies.push_back({m.name, m.owner});

  const std::size_t source_session = rt.current_session();
  return copy_set(
      rt, connect, request, copies,
      [&](std::size_t k, workbook_copy& copy, document_block& document,
          std::vector<source_share>* shares, report& problems) {
        const set_member& m = members[k];
        rt.use_session(source_session);
        member_read read = read_set_member(rt, m, request.source, copy, document, problems);
        if (read != member_read::read || shares == nullptr) return read;
        shares->clear();
        // The list counted them: most workbooks need no query.
        if (m.shares == 0 || read_source_shares(rt, m.doc_id, *shares, problems))
          return member_read::read;
        return member_read::failed;
      },
      out);
}

}  // namespace eulcp
