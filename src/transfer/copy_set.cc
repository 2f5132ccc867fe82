#include "transfer/copy_set.h"

#include <map>
#include <set>

#include "db/connect_text.h"
#include "db/interruption.h"
#include "db/run_statement.h"
#include "transfer/load_steps.h"
#include "transfer/set_progress.h"
#include "transfer/transfer_messages.h"
#include "transfer/verify_copy.h"

namespace eulcp {
namespace {

constexpr std::string_view new_suffix = "_NEW";
constexpr std::size_t longest_name = 255;

std::string copy_name(const set_copy_request& request, const set_copy& copy) {
  return request.replace ? copy.name : copy.name + std::string(new_suffix);
}

// Without toschema= a copy takes its owner from its source. Each workbook without one is
// named; the owners that the target lacks are then looked for all the same, so that one run
// names every refusal.
bool owners_given(const set_copy_request& request, const std::vector<set_copy>& copies) {
  if (request.toschema != nullptr) return true;
  bool given = true;
  for (const set_copy& c : copies) {
    if (c.owner.empty()) {
      print_no_owner(c.name);
      given = false;
    }
  }
  return given;
}

// What can be told from the names alone, before anything is read or changed.
bool names_fit(const set_copy_request& request, const std::vector<set_copy>& copies) {
  bool fit = true;
  // A name as long as the source's own always fits: the source's EUL or manifest held it.
  for (const set_copy& c : copies) {
    if (!request.replace && copy_name(request, c).size() > longest_name) {
      print_name_too_long(c.name);
      return false;
    }
  }
  if (request.replace && request.keepshares) {
    std::set<std::string> seen;
    std::set<std::string> told;
    for (const set_copy& c : copies) {
      if (!seen.insert(c.name).second && told.insert(c.name).second) {
        print_repeated_name(c.name);
        fit = false;
      }
    }
  }
  return fit;
}

class set_copier {
 public:
  set_copier(runtime& rt, host_values& values, const set_copy_request& request,
             const std::vector<set_copy>& copies)
      : rt_(rt), values_(values), request_(request), copies_(copies), steps_(rt, values) {}

  transfer_result run(const copy_source& source) {
    // A set refused on its names takes no ids.
    bool owners_known = owners_given(request_, copies_);
    if (!names_fit(request_, copies_) || (owners_known && !take_ids())) return failed();
    if (request_.touser != nullptr) {
      values_.connect_string.assign(*request_.touser);  // its length was checked by the scan
      // A failed connect leaves the source session current: nothing more may run on it.
      if (run_statement(rt_, values_, stmt::target_connect) == statement_outcome::failed) {
        print_set_rolled_back();
        return transfer_result::stop_run;
      }
      print_upload_connected(connect_user_name(*request_.touser));
    }
    target_ = rt_.current_session();
    if (!find_owners() || !owners_known || !delete_replaced()) return failed();

    set_progress progress(copies_.size());
    std::vector<source_share> shares;
    for (std::size_t k = 0; k < copies_.size(); ++k) {
      progress.begin(copies_[k].name);
      values_.row = workbook_row{};
      if (!source(k, request_.copyshares ? &shares : nullptr) || !to_target())
        return failed(progress);
      if (!insert(k, shares)) return failed(progress);
      progress.make_room();
      if (request_.verify && !verify_copy(rt_, values_)) return failed(progress);
      const set_copy& c = copies_[k];
      print_copied(c.name, c.owner, values_.row.doc_name.view(), owner_of(c),
                   values_.document_length);
      missing_grantees_.tell();
      progress.done(values_.document_length);
    }
    values_.document_buffer.release();
    if (!steps_.run(stmt::commit_load)) return failed(progress);
    progress.clear();
    print_copied_count(static_cast<long>(copies_.size()));
    return transfer_result::done;
  }

 private:
  std::string_view owner_of(const set_copy& c) const {
    return request_.toschema != nullptr ? std::string_view(*request_.toschema)
                                        : std::string_view(c.owner);
  }

  // Every id of the set in one round trip, from the source's sequence as a single load takes
  // its one, before the target's session exists.
  bool take_ids() {
    values_.id_count = static_cast<std::int32_t>(copies_.size());
    ids_.clear();
    statement_outcome outcome =
        run_query(rt_, values_, request_.v3 ? stmt::v3_new_ids : stmt::v4_new_ids, [&] {
          ids_.push_back(values_.row.new_doc_id);
          return ids_.size() < copies_.size();
        });
    return outcome != statement_outcome::failed && ids_.size() == copies_.size();
  }

  // Each owner once, all of them before any change; every one missing is named.
  bool find_owners() {
    bool all_found = true;
    const char* given = values_.target_owner;  // the toschema= text, which outlives the set
    for (const set_copy& c : copies_) {
      std::string owner(owner_of(c));
      if (owner.empty() || owner_ids_.contains(owner) || missing_.contains(owner)) continue;
      values_.target_owner = owner.c_str();
      statement_outcome found;
      bool ran = steps_.run(stmt::target_owner, found);
      values_.target_owner = given;
      if (!ran) return false;
      if (found == statement_outcome::no_row) {
        print_owner_not_in_target(owner);
        missing_.insert(owner);
        all_found = false;
      } else {
        owner_ids_[owner] = values_.row.target_eu_id;
      }
    }
    return all_found;
  }

  // Before the first copy goes in, so that copies of the set never delete one another. With the
  // shares kept, each copy goes in first and takes them over instead.
  bool delete_replaced() {
    if (!request_.replace || request_.keepshares) return true;
    std::set<std::string> done;
    for (const set_copy& c : copies_) {
      if (!done.insert(c.name).second) continue;
      values_.row.doc_name.assign(c.name);  // the EUL held it, so it fits
      if (!steps_.run(stmt::delete_access_privs) || !steps_.run(stmt::delete_documents))
        return false;
    }
    return true;
  }

  bool to_target() { return rt_.use_session(target_); }

  bool insert(std::size_t k, const std::vector<source_share>& shares) {
    workbook_row& row = values_.row;
    row.new_doc_id = ids_[k];
    row.target_eu_id = owner_ids_[std::string(owner_of(copies_[k]))];
    row.doc_name.assign(copy_name(request_, copies_[k]));  // its length was checked
    if (!steps_.run(stmt::insert_set_document)) return false;
    bool keep_shares = request_.replace && request_.keepshares;
    if (keep_shares &&
        (!steps_.run(stmt::drop_repeated_shares) || !steps_.run(stmt::move_shares_to_copy) ||
         !steps_.run(stmt::delete_replaced_documents)))
      return false;
    return !request_.copyshares ||
           carry_shares(steps_, values_, shares, keep_shares, missing_grantees_);
  }

  transfer_result failed() {
    // A check or a statement that failed before any change: nothing to undo but the source's
    // reads.
    if (interruption::notice() == 0) print_set_rolled_back();
    return steps_.failure();
  }

  transfer_result failed(set_progress& progress) {
    progress.clear();
    values_.document_buffer.release();
    if (rt_.use_session(target_)) steps_.roll_back();
    return failed();
  }

  runtime& rt_;
  host_values& values_;
  const set_copy_request& request_;
  const std::vector<set_copy>& copies_;
  load_steps steps_;
  std::vector<std::int32_t> ids_;
  std::map<std::string, std::int32_t> owner_ids_;
  std::set<std::string> missing_;
  missing_grantees missing_grantees_;
  std::size_t target_ = 0;
};

}  // namespace

transfer_result copy_set(runtime& rt, host_values& values, const set_copy_request& request,
                         const std::vector<set_copy>& copies, const copy_source& source) {
  if (copies.empty()) {
    print_workbook_not_found();
    return transfer_result::failed;
  }
  return set_copier(rt, values, request, copies).run(source);
}

}  // namespace eulcp
