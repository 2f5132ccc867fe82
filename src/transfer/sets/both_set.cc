#include "transfer/sets/both_set.h"

#include <cstring>
#include <span>
#include <string>
#include <utility>
#include <vector>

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
  const std::size_t source_session = rt.current_session();
  set_members members;
  std::string name;  // the member in hand's, apart from its row, which the copy renames
  // The document stays in the source where its engine can keep it there, and goes to the target
  // straight from it; where it cannot, its pieces are gathered first.
  document_input held;
  std::vector<unsigned char> gathered;
  document_output document{.write =
                               [&](std::span<const unsigned char> piece) {
                                 gathered.insert(gathered.end(), piece.begin(), piece.end());
                                 return true;
                               },
                           .held = &held};
  return copy_set(
      rt, connect, request,
      [&](const std::function<void(const set_copy&)>& each) {
        return select_set(rt, filters, request.source, members,
                          [&](std::string_view listed, std::string_view owner) {
                            each({listed, owner});
                            return true;
                          });
      },
      [&](std::size_t k, set_copy& c, workbook_copy& copy, std::vector<source_share>* shares,
          report& problems) {
        const set_member m = members[k];
        rt.use_session(source_session);
        copy.row.doc_name.assign("");  // a row that could not be read leaves it so
        gathered.clear();
        member_read read = read_set_member(rt, m, request.source, copy, document, problems);
        name.assign(!copy.row.doc_name.view().empty() ? copy.row.doc_name.view() : m.name);
        c = {name, m.owner};
        if (read == member_read::read && !document.was_held)
          held = {static_cast<std::int64_t>(gathered.size()),
                  [&, at = std::size_t{0}](std::span<unsigned char> piece) mutable {
                    std::memcpy(piece.data(), gathered.data() + at, piece.size());
                    at += piece.size();
                    return true;
                  }};
        copy.document = &held;
        if (read != member_read::read || shares == nullptr) return read;
        shares->clear();
        // The list counted them: most workbooks need no query.
        if (!m.shared || read_source_shares(rt, m.doc_id, *shares, problems))
          return member_read::read;
        return member_read::failed;
      },
      out);
}

}  // namespace eulcp
