#include "transfer/sets/copy_set.h"

#include <map>
#include <set>
#include <utility>

#include "db/connect_text.h"
#include "db/interruption.h"
#include "db/run_statement.h"
#include "db/statement_catalogue.h"
#include "transfer/copy/copy_core.h"
#include "transfer/copy/load_steps.h"
#include "transfer/sets/set_progress.h"
#include "transfer/transfer_messages.h"

namespace eulcp {
namespace {

// Without toschema= a copy takes its owner from its source. Each workbook without one is
// named; the owners that the target lacks are then looked for all the same, so that one run
// names every refusal.
bool owners_given(const copy_request& request, const std::vector<set_copy>& copies,
                  report& problems) {
  if (request.toschema != nullptr) return true;
  bool given = true;
  for (const set_copy& c : copies) {
    if (c.owner.empty()) {
      problems.push_back(messages::no_owner(c.name));
      given = false;
    }
  }
  return given;
}

// What can be told from the names alone, before anything is read or changed.
bool names_fit(const copy_request& request, const std::vector<set_copy>& copies, report& problems) {
  for (const set_copy& c : copies) {
    if (!copy_name_fits(c.name, request.replace)) {
      problems.push_back(messages::name_too_long(c.name));
      return false;
    }
  }
  return true;
}

class set_copier {
 public:
  set_copier(runtime& rt, logon& connect, const copy_request& request,
             const std::vector<set_copy>& copies, const run_output& out)
      : rt_(rt),
        connect_(connect),
        request_(request),
        copies_(copies),
        out_(out),
        steps_(rt, out) {}

  transfer_result run(const copy_source& source) {
    bool owners_known = owners_given(request_, copies_, steps_.problems());
    if (!names_fit(request_, copies_, steps_.problems())) return failed();
    if (request_.touser != nullptr) {
      connect_.connect_string.assign(*request_.touser);  // its length was checked by the scan
      // A failed connect leaves the source session current: nothing more may run on it.
      if (statement_result c = eulcp::run(rt_, statements::target_connect, connect_); c.failed()) {
        report& problems = steps_.problems();
        messages::add_failure(problems, c);
        problems.push_back(messages::set_rolled_back());
        return {transfer_result::stop_run, std::move(problems)};
      }
      steps_.say(messages::upload_connected(connect_user_name(*request_.touser)));
    }
    target_ = rt_.current_session();
    // Every refusal comes before the first id is taken: a refused set leaves the target's
    // sequence as it was. The missing owners are named all the same.
    if (!find_owners() || !owners_known || !shares_have_one_heir() || !take_ids()) return failed();

    set_progress progress(out_.progress, copies_.size());
    std::vector<source_share> shares;
    long copied = 0;
    for (std::size_t k = 0; k < copies_.size(); ++k) {
      const set_copy& c = copies_[k];
      progress.begin(c.name);
      copy_ = workbook_copy{.document = &document_};
      member_read read = c.empty
                             ? member_read::no_document
                             : source(k, copy_, document_, request_.copyshares ? &shares : nullptr,
                                      steps_.problems());
      if (read == member_read::failed || !to_target()) return failed(progress, &c);
      if (read == member_read::no_document) {
        progress.make_room();
        out_.say(messages::skipped(c.name, c.owner));
        progress.done(0);
        continue;
      }
      if (insert(k, shares, progress) != copy_put::in) return failed(progress, &c);
      out_.say(messages::copied(c.name, c.owner, copy_.row.doc_name.view(), target_owner(c).name,
                                copy_.document_length));
      missing_grantees_.tell(out_);
      progress.done(copy_.document_length);
      ++copied;
    }
    document_.release();
    if (!steps_.commit()) return failed(progress);
    progress.clear();
    out_.say(messages::copied_count(copied));
    return transfer_result::done;
  }

 private:
  // An owner of the set as the target knows it: its id, and its name as spelt there.
  struct owner_in_target {
    std::int64_t eu_id = 0;
    std::string name;
  };

  // The owner's name as the run was given it or the source spells it, which the target may
  // spell otherwise.
  std::string_view owner_of(const set_copy& c) const {
    return request_.toschema != nullptr ? std::string_view(*request_.toschema)
                                        : std::string_view(c.owner);
  }

  // Every id of the set in one round trip, from the sequence of the EUL that receives the rows,
  // before anything is changed there. A copy known to hold no document takes none.
  bool take_ids() {
    std::size_t wanted = 0;
    for (const set_copy& c : copies_) wanted += c.empty ? 0 : 1;
    ids_.clear();
    if (wanted == 0) return true;
    statement_result result = run_query<id_count, new_id>(
        rt_, statements::v4_new_ids, {.count = static_cast<std::int64_t>(wanted)},
        [&](const new_id& id) {
          ids_.push_back(id.id);
          return ids_.size() < wanted;
        });
    messages::add_failure(steps_.problems(), result);
    return !result.failed() && ids_.size() == wanted;
  }

  // Each owner once, all of them before any change; every one missing is named.
  bool find_owners() {
    bool all_found = true;
    for (const set_copy& c : copies_) {
      std::string owner(owner_of(c));
      if (owner.empty() || owners_.contains(owner) || missing_.contains(owner)) continue;
      found_owner found;
      statement_outcome outcome = find_target_owner(steps_, owner.c_str(), found);
      if (outcome == statement_outcome::failed) return false;
      if (outcome == statement_outcome::no_row) {
        missing_.insert(owner);
        all_found = false;
      } else {
        owners_[owner] = {found.eu_id, std::string(found.name.view())};
      }
    }
    return all_found;
  }

  const owner_in_target& target_owner(const set_copy& c) {
    return owners_[std::string(owner_of(c))];
  }
  std::int64_t target_eu_id(const set_copy& c) { return target_owner(c).eu_id; }

  // With the shares kept, the workbooks of one name and one target owner hand theirs to the copy
  // of that name and owner: two such copies could not tell which takes them. Owners are told
  // apart by their EU_ID, so two spellings that the target takes for one owner are one owner.
  bool shares_have_one_heir() {
    if (!request_.replace || !request_.keepshares) return true;
    bool fit = true;
    std::set<std::pair<std::string, std::int64_t>> seen;
    std::set<std::string> told;
    for (const set_copy& c : copies_) {
      if (c.empty) continue;
      if (!seen.emplace(c.name, target_eu_id(c)).second && told.insert(c.name).second) {
        steps_.problems().push_back(messages::repeated_name(c.name));
        fit = false;
      }
    }
    return fit;
  }

  bool to_target() { return rt_.use_session(target_); }

  // A copy replaces the workbooks of its name that its owner holds, and no other owner's. They go
  // before the first copy of that name and owner goes in, so copies of the set never delete one
  // another; with the shares kept, each copy goes in first and takes them over instead. With
  // -verify it is read back there, the progress line out of the way of what that prints.
  copy_put insert(std::size_t k, const std::vector<source_share>& shares, set_progress& progress) {
    const set_copy& c = copies_[k];
    workbook_row& row = copy_.row;
    row.new_doc_id = ids_[next_id_++];
    row.target_eu_id = target_eu_id(c);
    row.doc_name.assign(copy_name(c.name, request_.replace));  // its length was checked
    bool first_of_name = replaced_.emplace(c.name, row.target_eu_id).second;
    return put_copy(steps_, copy_, set_copy_statements, request_, first_of_name, shares,
                    missing_grantees_, [&] { progress.make_room(); });
  }

  transfer_result failed() {
    // A check or a statement that failed before any change: nothing to undo but the source's
    // reads. An interrupted set says so too, after the lines of what it undid.
    steps_.problems().push_back(messages::set_rolled_back());
    return steps_.failure();
  }

  // A failure while the member `in_hand` was read, written, inserted or verified names it.
  transfer_result failed(set_progress& progress, const set_copy* in_hand = nullptr) {
    progress.clear_into(steps_.problems());
    if (in_hand != nullptr && interruption::notice() == 0)
      steps_.problems().push_back(messages::in_workbook(in_hand->name, in_hand->owner));
    document_.release();
    // A statement that failed in the target rolled its work back already.
    if (!steps_.ended() && rt_.use_session(target_)) steps_.roll_back();
    return failed();
  }

  runtime& rt_;
  logon& connect_;
  const copy_request& request_;
  const std::vector<set_copy>& copies_;
  const run_output& out_;
  load_steps steps_;
  std::vector<std::int64_t> ids_;
  std::size_t next_id_ = 0;                                  // the next copy's, in ids_
  std::set<std::pair<std::string, std::int64_t>> replaced_;  // names and owners' EU_IDs
  std::map<std::string, owner_in_target> owners_;            // by the owner's name as it was given
  std::set<std::string> missing_;
  missing_grantees missing_grantees_;
  std::size_t target_ = 0;
  // The copy in hand, its document in the one block that every copy of the set reuses.
  workbook_copy copy_;
  document_block document_;
};

}  // namespace

transfer_result copy_set(runtime& rt, logon& connect, const copy_request& request,
                         const std::vector<set_copy>& copies, const copy_source& source,
                         const run_output& out) {
  if (copies.empty()) return {transfer_result::failed, {messages::workbook_not_found()}};
  return set_copier(rt, connect, request, copies, out).run(source);
}

}  // namespace eulcp
