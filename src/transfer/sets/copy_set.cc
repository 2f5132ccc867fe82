#include "transfer/sets/copy_set.h"

#include <map>
#include <optional>
#include <set>
#include <utility>

#include "db/connect_text.h"
#include "db/interruption.h"
#include "db/run_statement.h"
#include "db/statement_catalogue.h"
#include "transfer/copy/copy_core.h"
#include "transfer/copy/load_steps.h"
#include "transfer/sets/set_names.h"
#include "transfer/sets/set_progress.h"
#include "transfer/transfer_messages.h"

namespace eulcp {
namespace {

class set_copier {
 public:
  set_copier(runtime& rt, logon& connect, const copy_request& request, const run_output& out)
      : rt_(rt), connect_(connect), request_(request), out_(out), steps_(rt, out) {}

  transfer_result run(const copy_walk& walk, const copy_source& source) {
    std::optional<message> too_long;
    bool owners_known = true;
    // Without toschema= a copy takes its owner from its source. Each workbook without one is
    // named, and then the name too long for the target; the owners that the target lacks are
    // looked for all the same, so that one run names every refusal.
    auto check = [&](const set_copy& c) {
      ++count_;
      wanted_ += c.empty ? 0 : 1;
      if (request_.toschema == nullptr && c.owner.empty()) {
        steps_.problems().push_back(messages::no_owner(c.name));
        owners_known = false;
      }
      if (!too_long && !copy_name_fits(c.name, request_.replace))
        too_long = messages::name_too_long(c.name);
      std::uint32_t owner = owner_place(c);
      if (request_.replace) {
        names_.add(c.name, owner);
        if (c.empty) empties_.push_back(count_ - 1);
      }
    };
    if (transfer_result walked = walk(check); walked != transfer_result::done) {
      report& problems = steps_.problems();
      for (message& m : walked.problems) problems.push_back(std::move(m));
      return {walked.outcome, std::move(problems)};
    }
    if (count_ == 0) return {transfer_result::failed, {messages::workbook_not_found()}};
    if (too_long) {
      steps_.problems().push_back(std::move(*too_long));
      return failed();
    }
    if (request_.touser != nullptr) {
      connect_.connect_string.assign(*request_.touser);  // its length was checked by the scan
      // A failed connect leaves the source session current: nothing more may run on it.
      statement_result c = eulcp::run(rt_, statements::target_connect, connect_);
      if (c.failed()) {
        report& problems = steps_.problems();
        messages::add_failure(problems, c);
        problems.push_back(messages::set_rolled_back());
        return {transfer_result::stop_run, std::move(problems)};
      }
      if (!c.status.message.empty()) steps_.say(messages::logon_note(c.status.message));
      steps_.say(messages::upload_connected(connect_user_name(*request_.touser)));
    }
    target_ = rt_.current_session();
    // Every refusal comes before the first id is taken: a refused set leaves the target's
    // sequence as it was. The missing owners are named all the same.
    if (!names_storable(walk) || !find_owners() || !owners_known || !shares_have_one_heir() ||
        !take_ids())
      return failed();

    set_progress progress(out_.progress, count_);
    std::vector<source_share> shares;
    set_names::firsts replaced(names_,
                               [this](std::size_t k) { return owners_[names_.owner(k)].eu_id; });
    long copied = 0;
    for (std::size_t k = 0; k < count_; ++k) {
      set_copy c;
      member_read read =
          source(k, c, copy_, request_.copyshares ? &shares : nullptr, steps_.problems());
      progress.begin(c.name);
      if (read == member_read::failed || !to_target()) return failed(progress, &c);
      if (read == member_read::no_document) {
        progress.make_room();
        out_.say(messages::skipped(c.name, c.owner));
        progress.done(0);
        continue;
      }
      const owner_in_target& owner = owners_[owner_place(c)];
      if (!owner.found) {  // the walk saw another: the source changed since
        steps_.problems().push_back(messages::not_in_source(c.name));
        return failed(progress);
      }
      if (!copy_.row.doc_name.assign(copy_name(c.name, request_.replace)))  // checked by the walk
        return failed(progress);
      copy_.row.new_doc_id = next_id();
      copy_.row.target_eu_id = owner.eu_id;
      // What the target cannot hold stops the set before any of it is read.
      if (const std::int64_t limit = rt_.document_limit(); copy_.document_length > limit) {
        steps_.problems().push_back(messages::member_too_large(c.name, c.owner, limit));
        return failed(progress, &c);
      }
      // A copy replaces the workbooks of its name that its owner holds, and no other owner's.
      // They go before the first copy of that name and owner goes in, so copies of the set never
      // delete one another; with the shares kept, each copy goes in first and takes them over
      // instead. With -verify it is read back there, the progress line out of the way of what
      // that prints.
      bool first_of_name = request_.replace && replaced.mark(k);
      if (put_copy(steps_, copy_, set_copy_statements, request_, first_of_name, shares,
                   missing_grantees_, [&] { progress.make_room(); }) != copy_put::in)
        return failed(progress, &c);
      out_.say(messages::copied(c.name, c.owner, copy_.row.doc_name.view(), owner.name,
                                copy_.document_length));
      missing_grantees_.tell(out_);
      progress.done(copy_.document_length);
      ++copied;
    }
    if (!steps_.commit()) {
      if (!steps_.commit_outcome_unknown()) return failed(progress);
      progress.clear_into(steps_.problems());
      return steps_.failure();
    }
    say_once_kept([&] {
      progress.clear();
      out_.say(messages::copied_count(copied));
    });
    return transfer_result::done;
  }

 private:
  // An owner of the set as the run names it (toschema=, or the source's spelling), and as the
  // target knows it: its id, and its name as spelt there.
  struct owner_in_target {
    std::string given;
    std::int64_t eu_id = 0;
    std::string name;
    bool found = false;
  };

  // The owner's name as the run was given it or the source spells it, which the target may
  // spell otherwise.
  std::string_view owner_of(const set_copy& c) const {
    return request_.toschema != nullptr ? std::string_view(*request_.toschema) : c.owner;
  }

  // The set's owners are few: each once, in the order the set first names it.
  std::uint32_t owner_place(const set_copy& c) {
    std::string_view given = owner_of(c);
    auto found = owner_places_.find(given);
    if (found != owner_places_.end()) return found->second;
    auto place = static_cast<std::uint32_t>(owners_.size());
    owners_.push_back({std::string(given), 0, {}, false});
    owner_places_.emplace(owners_.back().given, place);
    return place;
  }

  // The ids come in runs of one after the other: a run is kept, not each id.
  std::int64_t next_id() {
    while (id_runs_[next_run_].second == 0) ++next_run_;
    std::pair<std::int64_t, std::int64_t>& run = id_runs_[next_run_];
    --run.second;
    return run.first++;
  }

  // The names the copies take, as the target's database would store them: a name it would
  // store otherwise could meet another copy's or workbook's. Only a database that does not store
  // every name is asked, in a second walk of the set.
  bool names_storable(const copy_walk& walk) {
    if (rt_.stores_every_name()) return true;
    bool stored = true;
    transfer_result walked = walk([&](const set_copy& c) {
      stored = stored && name_storable(steps_, copy_name(c.name, request_.replace));
    });
    for (message& m : walked.problems) steps_.problems().push_back(std::move(m));
    return stored && walked == transfer_result::done;
  }

  // Every id of the set in one round trip, from the sequence of the EUL that receives the rows,
  // before anything is changed there. A copy known to hold no document takes none.
  bool take_ids() {
    id_runs_.clear();
    if (wanted_ == 0) return true;
    std::size_t taken = 0;
    statement_result result = run_query<id_count, new_id>(
        rt_, statements::v4_new_ids, {.count = static_cast<std::int64_t>(wanted_)},
        [&](const new_id& id) {
          if (!id_runs_.empty() && id_runs_.back().first + id_runs_.back().second == id.id)
            ++id_runs_.back().second;
          else
            id_runs_.emplace_back(id.id, 1);
          return ++taken < wanted_;
        });
    messages::add_failure(steps_.problems(), result);
    return !result.failed() && taken == wanted_;
  }

  // Each owner once, all of them before any change; every one missing is named.
  bool find_owners() {
    bool all_found = true;
    for (owner_in_target& owner : owners_) {
      if (owner.given.empty()) continue;
      found_owner found;
      statement_outcome outcome = find_target_owner(steps_, owner.given.c_str(), found);
      if (outcome == statement_outcome::failed) return false;
      if (outcome == statement_outcome::no_row) {
        all_found = false;
      } else {
        owner.eu_id = found.eu_id;
        owner.name = std::string(found.name.view());
        owner.found = true;
      }
    }
    return all_found;
  }

  // With the shares kept, the workbooks of one name and one target owner hand theirs to the copy
  // of that name and owner: two such copies could not tell which takes them. Owners are told
  // apart by their EU_ID, so two spellings that the target takes for one owner are one owner.
  bool shares_have_one_heir() {
    if (!request_.replace || !request_.keepshares) return true;
    bool fit = true;
    set_names::firsts seen(names_,
                           [this](std::size_t k) { return owners_[names_.owner(k)].eu_id; });
    std::set<std::string, std::less<>> told;
    std::size_t next_empty = 0;
    for (std::size_t k = 0; k < names_.size(); ++k) {
      if (next_empty < empties_.size() && empties_[next_empty] == k) {
        ++next_empty;
        continue;
      }
      std::string_view name = names_.name(k);
      if (!seen.mark(k) && !told.contains(name)) {
        told.emplace(name);
        steps_.problems().push_back(messages::repeated_name(name));
        fit = false;
      }
    }
    return fit;
  }

  bool to_target() { return rt_.use_session(target_); }

  transfer_result failed() {
    // A check or a statement that failed before any change: nothing to undo but the source's
    // reads. An interrupted set says so too, after the lines of what it undid.
    steps_.problems().push_back(messages::set_rolled_back());
    return steps_.failure();
  }

  // A failure while the member `in_hand` was read, written, inserted or verified names it, when
  // its name was read.
  transfer_result failed(set_progress& progress, const set_copy* in_hand = nullptr) {
    progress.clear_into(steps_.problems());
    if (in_hand != nullptr && !in_hand->name.empty() && interruption::notice() == 0)
      steps_.problems().push_back(messages::in_workbook(in_hand->name, in_hand->owner));
    // A statement that failed in the target rolled its work back already.
    if (!steps_.ended() && rt_.use_session(target_)) steps_.roll_back();
    return failed();
  }

  runtime& rt_;
  logon& connect_;
  const copy_request& request_;
  const run_output& out_;
  load_steps steps_;
  std::size_t count_ = 0;   // the copies that the walk handed over
  std::size_t wanted_ = 0;  // the ids they take
  std::vector<std::pair<std::int64_t, std::int64_t>> id_runs_;  // first id, ids left
  std::size_t next_run_ = 0;
  std::vector<owner_in_target> owners_;
  std::map<std::string, std::uint32_t, std::less<>> owner_places_;  // by owners_[].given
  // With -replace, each copy's name and owner; the copies known to be empty, by their k.
  set_names names_;
  std::vector<std::size_t> empties_;
  missing_grantees missing_grantees_;
  std::size_t target_ = 0;
  // The copy in hand, its document read from its source as it goes in.
  workbook_copy copy_;
};

}  // namespace

transfer_result copy_set(runtime& rt, logon& connect, const copy_request& request,
                         const copy_walk& walk, const copy_source& source, const run_output& out) {
  return set_copier(rt, connect, request, out).run(walk, source);
}

}  // namespace eulcp
