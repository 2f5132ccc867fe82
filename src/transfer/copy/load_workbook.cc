#include "transfer/copy/load_workbook.h"

#include <vector>

#include "db/connect_text.h"
#include "db/run_statement.h"
#include "transfer/copy/carry_shares.h"
#include "transfer/copy/copy_core.h"
#include "transfer/copy/load_steps.h"
#include "transfer/copy/workbook_file_input.h"
#include "transfer/transfer_messages.h"

namespace eulcp {

namespace {

transfer_result load_input(runtime& rt, const named_workbook_of_owner& source, logon& connect,
                           workbook_file_input& input, const std::string& file,
                           const copy_request& request, const run_output& out) {
  workbook_copy copy{.document_length = input.length(), .document = &input.document()};
  out.say(messages::inserting(copy.document_length));

  load_steps steps(rt, out);
  input.tell_into(steps.problems());
  fetched<workbook_row> found =
      request.source == eul_version::v3
          ? steps.fetch(statements::v3_workbook_row, source)
          : steps.fetch(statements::v4_workbook_row, {.name = source.name});
  if (found.result.failed()) return steps.failure();
  if (found.result.outcome == statement_outcome::no_row) {
    steps.problems().push_back(messages::not_in_source(source.name));
    return steps.failure();
  }
  workbook_row& row = copy.row;
  row = found.row;
  if (!copy_name_fits(row.doc_name.view(), request.replace)) {
    steps.problems().push_back(messages::name_too_long(row.doc_name.view()));
    return steps.failure();
  }
  // Read while the source session is the current one; the copy takes them in the target.
  std::vector<source_share> shares;
  if (request.copyshares && !read_source_shares(rt, row.source_doc_id, shares, steps.problems()))
    return steps.failure();
  if (request.touser != nullptr) {
    connect.connect_string.assign(*request.touser);  // its length was checked by the option scan
    // A failed target connect leaves the source session current: nothing more may run on it.
    statement_result c = run(rt, statements::target_connect, connect);
    if (c.failed()) {
      report problems;
      messages::add_failure(problems, c);
      return {transfer_result::stop_run, std::move(problems)};
    }
    if (!c.status.message.empty()) out.say(messages::logon_note(c.status.message));
    out.say(messages::upload_connected(connect_user_name(*request.touser)));
  }
  // Before any change: a name that the target would store otherwise could meet another's.
  if (!name_storable(steps, copy_name(row.doc_name.view(), request.replace)))
    return steps.failure();
  // The id comes from the EUL that receives the row, whichever version the source is: another
  // EUL's ids collide with the target's own. An embedded EUL takes it inside the load's
  // transaction: a load rolled back there takes none.
  fetched<new_id> id = steps.fetch(statements::v4_new_id);
  if (id.result.failed()) return steps.failure();
  row.new_doc_id = id.row.id;

  if (const std::int64_t limit = rt.document_limit(); input.length() > limit) {
    steps.problems().push_back(messages::input_too_large(file, limit));
    return steps.failure();
  }
  const char* owner = request.toschema != nullptr ? request.toschema->c_str() : "";
  if (find_target_owner(steps, owner, row.target_eu_id) != statement_outcome::done)
    return steps.failure();
  if (!request.replace) row.doc_name.assign(copy_name(row.doc_name.view(), request.replace));
  missing_grantees missing;
  copy_put put = put_copy(steps, copy, single_copy_statements, request, true, shares, missing,
                          [&] { missing.tell(out); });
  if (put == copy_put::differs) steps.roll_back();
  if (put != copy_put::in) return steps.failure();
  if (!steps.commit()) return steps.failure();
  return transfer_result::done;
}

}  // namespace

transfer_result load_workbook(runtime& rt, const named_workbook_of_owner& source, logon& connect,
                              const std::string& file, const copy_request& request,
                              const run_output& out) {
  workbook_file_input input;
  transfer_result r = input.open(file);
  if (r != transfer_result::done) return r;
  for (const message& m : r.problems) out.say(m);
  return load_input(rt, source, connect, input, file, request, out);
}

transfer_result load_document(runtime& rt, const named_workbook_of_owner& source, logon& connect,
                              const std::string& file, dumped_document& dumped,
                              const copy_request& request, const run_output& out) {
  workbook_file_input input;
  transfer_result r = input.open_dumped(file, dumped);
  if (r != transfer_result::done) return r;
  return load_input(rt, source, connect, input, file, request, out);
}

}  // namespace eulcp
