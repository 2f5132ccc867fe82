#include "transfer/sets/both_set.h"

#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "db/run_statement.h"
#include "db/statement_catalogue.h"
#include "transfer/sets/set_member_read.h"
#include "transfer/sets/set_selection.h"
#include "transfer/transfer_messages.h"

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
  bool selected = false;
  const auto row = std::make_unique<workbook_row>();  // a later walk's, too large for the stack
  return copy_set(
      rt, connect, request,
      [&](const std::function<void(const set_copy&)>& each) -> transfer_result {
        // The first walk, before the target's connect, selects the set on the source session.
        if (!selected) {
          selected = true;
          return select_set(rt, filters, request.source, members,
                            [&](std::string_view listed, std::string_view owner) {
                              each({listed, owner});
                              return true;
                            });
        }
        // A later walk comes with the target's session current: it goes over the members
        // selected, each name read again from its row on the source, and hands each over with
        // the target's session current again.
        const std::size_t back = rt.current_session();
        for (std::size_t k = 0; k < members.size(); ++k) {
          const set_member m = members[k];
          std::string_view listed = m.name;
          if (request.source == eul_version::v4) {
            rt.use_session(source_session);
            statement_result found =
                run_into(rt, statements::v4_set_row, workbook_id{.doc_id = m.doc_id}, *row);
            rt.use_session(back);
            report problems;
            messages::add_failure(problems, found);
            if (found.outcome == statement_outcome::no_row)
              problems.push_back(messages::not_in_source(std::to_string(m.doc_id)));
            if (found.outcome != statement_outcome::done)
              return {transfer_result::failed, std::move(problems)};
            name.assign(row->doc_name.view());
            listed = name;
          }
          each({listed, m.owner});
        }
        return transfer_result{};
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
