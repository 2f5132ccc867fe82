#include "transfer/copy/load_workbook.h"

#include <cstdio>
#include <memory>
#include <vector>

#include "db/connect_text.h"
#include "db/interruption.h"
#include "db/run_statement.h"
#include "platform/files.h"
#include "transfer/copy/carry_shares.h"
#include "transfer/copy/copy_core.h"
#include "transfer/copy/file_size.h"
#include "transfer/copy/load_steps.h"
#include "transfer/transfer_messages.h"

namespace eulcp {
namespace {

struct file_closer {
  void operator()(std::FILE* f) const noexcept { std::fclose(f); }
};
using input_file = std::unique_ptr<std::FILE, file_closer>;

// Reads at most `size` bytes: a file that grew since its status was read is not read past it.
bool read_whole(std::FILE* f, unsigned char* into, std::size_t size, std::size_t& count) {
  count = 0;
  while (count < size) {
    std::size_t n = std::fread(into + count, 1, size - count, f);
    if (n == 0) break;
    count += n;
  }
  return std::ferror(f) == 0;
}

// The document block holds `count` bytes of the file: an empty file is no workbook.
transfer_result took_document(document_block& document, std::size_t count, report& problems) {
  if (count < 1) {
    problems.push_back(messages::workbook_not_found());
    return {transfer_result::stop_run, std::move(problems)};
  }
  document.set_length_word(static_cast<std::int32_t>(count));
  return transfer_result::done;
}

// A pipe, a named pipe or a device has no size to go by: it is read to its end, and one byte
// past the capacity is enough to refuse it.
transfer_result read_stream(document_block& document, const std::string& path) {
  platform::input_stream in;
  if (!in.open(path)) return {transfer_result::failed, {messages::unable_to_open(path)}};
  if (!document.allocate(static_cast<std::size_t>(document_capacity)))
    return {transfer_result::failed, {messages::no_memory(document_capacity)}};
  const std::size_t room = static_cast<std::size_t>(document_capacity);
  unsigned char* bytes = document.bytes();
  std::size_t count = 0;
  for (;;) {
    unsigned char past_the_end = 0;
    std::ptrdiff_t n =
        count < room ? in.read_some(bytes + count, room - count) : in.read_some(&past_the_end, 1);
    // An interrupt is the run's one report.
    if (n < 0 && interruption::notice() != 0) return transfer_result::failed;
    if (n < 0) return {transfer_result::failed, {messages::input_not_read(path)}};
    if (n == 0) break;
    if (count == room) return {transfer_result::failed, {messages::input_too_large(path)}};
    count += static_cast<std::size_t>(n);
  }
  report none;
  return took_document(document, count, none);
}

// Reads the whole file into the document block; false when the load must end.
transfer_result read_workbook_file(document_block& document, const std::string& path) {
  // Another user's link or FIFO is never read through, nor waited on.
  if (platform::planted_in_shared_folder(path))
    return {transfer_result::failed, {messages::planted_file(path)}};
  platform::file_facts facts;
  if (platform::file_status(path, facts) && facts.kind == platform::file_kind::other)
    return read_stream(document, path);
  // A status that cannot be read is told, and the file is read as one of no bytes.
  report problems;
  std::int64_t size = file_size(path, problems);
  auto failed = [&](message m) {
    problems.push_back(std::move(m));
    return transfer_result{transfer_result::failed, std::move(problems)};
  };
  if (size > document_capacity) return failed(messages::input_too_large(path));
  if (!document.allocate(static_cast<std::size_t>(size))) return failed(messages::no_memory(size));
  input_file f(platform::open_for_reading(path));
  if (!f) return failed(messages::unable_to_open(path));
  std::size_t count = 0;
  if (!read_whole(f.get(), document.bytes(), static_cast<std::size_t>(size), count))
    return failed(messages::input_not_read(path));
  return took_document(document, count, problems);
}

}  // namespace

transfer_result load_workbook(runtime& rt, const named_workbook_of_owner& source, logon& connect,
                              const std::string& file, const copy_request& request,
                              const run_output& out) {
  document_block document;
  transfer_result r = read_workbook_file(document, file);
  if (r != transfer_result::done) return r;
  for (const message& m : r.problems) out.say(m);
  return load_document(rt, source, connect, document, request, out);
}

transfer_result load_document(runtime& rt, const named_workbook_of_owner& source, logon& connect,
                              document_block& document, const copy_request& request,
                              const run_output& out) {
  workbook_copy copy{.document_length = document.length_word(), .document = &document};
  out.say(messages::inserting(copy.document_length));

  load_steps steps(rt, out);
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

}  // namespace eulcp
