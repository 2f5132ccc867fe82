#include "transfer/both_set.h"

#include "transfer/set_member_read.h"
#include "transfer/set_selection.h"

namespace eulcp {

transfer_result both_set(runtime& rt, host_values& values, const set_copy_request& request) {
  std::vector<set_member> members;
  if (transfer_result r = select_set(rt, values, request.v3, members); r != transfer_result::done)
    return r;
  std::vector<set_copy> copies;
  copies.reserve(members.size());
  for (const set_member& m : members) copies.push_back({m.name, m.owner});

  const std::size_t source_session = rt.current_session();
  // Begun with the first workbook: the ids are taken outside any transaction before it.
  source_snapshot snapshot(rt, values);
  return copy_set(rt, values, request, copies,
                  [&](std::size_t k, std::vector<source_share>* shares) {
                    const set_member& m = members[k];
                    rt.use_session(source_session);
                    if (!snapshot.begin() || !read_set_member(rt, values, m, request.v3))
                      return false;
                    if (shares == nullptr) return true;
                    shares->clear();
                    // The list counted them: most workbooks need no query.
                    return m.shares == 0 || read_source_shares(rt, values, *shares);
                  });
}

}  // namespace eulcp
