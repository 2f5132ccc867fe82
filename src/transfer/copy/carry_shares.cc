#include "transfer/copy/carry_shares.h"

#include "db/run_statement.h"
#include "transfer/transfer_messages.h"

namespace eulcp {

bool read_source_shares(runtime& rt, std::int64_t doc_id, std::vector<source_share>& shares,
                        report& problems) {
  shares.clear();
  statement_result result = run_query<workbook_id, share_row>(
      rt, statements::document_shares, {.doc_id = doc_id}, [&](const share_row& share) {
        shares.push_back({std::string(share.grantee.view()), std::string(share.ap_type.view()),
                          share.priv_level});
        return true;
      });
  messages::add_failure(problems, result);
  return !result.failed();
}

void missing_grantees::note(std::string_view grantee) {
  if (told_.contains(grantee)) return;
  told_.emplace(grantee);
  untold_.emplace_back(grantee);
}

void missing_grantees::tell(const run_output& out) {
  for (const std::string& grantee : untold_) out.say(messages::not_shared(grantee));
  untold_.clear();
}

bool carry_shares(load_steps& steps, std::int64_t copy_id, std::string_view copy_name,
                  const std::vector<source_share>& shares, bool unless_held,
                  missing_grantees& missing) {
  for (const source_share& s : shares) {
    // A share whose user or role the source itself no longer has names nobody to look for.
    if (s.grantee.empty()) continue;
    // A name longer than any EUL holds (a manifest's) is no user or role of the target either.
    user_name grantee;
    new_share share{.doc_id = copy_id, .priv_level = s.priv_level};
    bool fits = grantee.name.assign(s.grantee) && share.ap_type.assign(s.ap_type);
    statement_outcome found = statement_outcome::no_row;
    if (fits) {
      fetched<found_eu_id> in_target = steps.fetch(statements::grantee_in_target, grantee);
      if (in_target.result.failed()) return false;
      found = in_target.result.outcome;
      share.grantee_eu_id = in_target.row.eu_id;
    }
    if (found == statement_outcome::no_row) {
      missing.note(s.grantee);
      continue;
    }
    // Held after its insert, a kept share or the new one, unless a trigger or a rule dropped it.
    if (!steps.run(unless_held ? statements::insert_share_unless_held : statements::insert_share,
                   share) ||
        !steps.kept(statements::share_missing, share, copy_name))
      return false;
  }
  return true;
}

}  // namespace eulcp
