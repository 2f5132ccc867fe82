#include "transfer/transfer_messages.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "db/interruption.h"
#include "platform/system_text.h"
#include "transfer/text/formatted_text.h"
#include "transfer/text/terminal_text.h"

namespace eulcp::messages {
namespace {

message notes(std::string text) {
  return {message::stream::notes, std::move(text)};
}

int width(std::string_view s) {
  return static_cast<int>(s.size());
}

// A name from an EUL or a folder as the list shows it: a control character or a byte of no
// UTF-8 character in a workbook's name would act on the terminal or split the line instead.
// Every message that names a workbook, an owner, a grantee or a file shows it through here.
// A text that is no name (a database's message, what is wrong with a record) the same way.
std::string shown_text(std::string_view text) {
  std::string out;
  append_shown(out, text);
  return out;
}

std::string shown(std::string_view name) {
  // An empty or NULL name would leave two blanks in the line that seem to be one.
  return name.empty() ? std::string("(no name)") : shown_text(name);
}

std::string shown_owner(std::string_view owner) {
  return owner.empty() ? std::string("(no owner)") : shown(owner);
}

}  // namespace

message output_not_opened() {
  return notes(std::string("The output file was not opened\n"));
}

message output_not_opened_because(std::string_view path, std::string_view reason) {
  std::string p = shown(path);
  return {message::stream::errors,
          formatted("%.*s: %.*s\n", width(p), p.data(), width(reason), reason.data())};
}

message output_is_an_eul(std::string_view path) {
  return notes(formatted("The output file %.*s is an EUL of this run\n", width(path), path.data()));
}

message output_not_written() {
  return notes(std::string("The output file could not be written\n"));
}

message output_file_changed(std::string_view path) {
  return notes(
      formatted("The output file %.*s was changed by someone else\n", width(path), path.data()));
}

message planted_file(std::string_view path) {
  std::string p = shown(path);
  return notes(
      formatted("The file %.*s is a link or FIFO that another user put in a shared folder\n",
                width(p), p.data()));
}

message journal_not_owners(std::string_view journal) {
  std::string j = shown(journal);
  return notes(
      formatted("The journal %.*s does not belong to the EUL's owner\n", width(j), j.data()));
}

message workbook_not_found() {
  return notes(formatted("%s\n", "Workbook not found!"));
}

message no_document() {
  return notes(std::string("The workbook holds no document\n"));
}

message no_memory(std::int64_t bytes) {
  return notes(
      formatted("Not enough memory for a workbook of %lld bytes\n", static_cast<long long>(bytes)));
}

message input_too_large(std::string_view path, std::int64_t limit) {
  std::string p = shown(path);
  return notes(formatted("Workbook file %.*s is larger than %lld bytes\n", width(p), p.data(),
                         static_cast<long long>(limit)));
}

message unable_to_open(std::string_view path) {
  std::string p = shown(path);
  return notes(formatted("unable to open %.*s\n", width(p), p.data()));
}

message input_not_read(std::string_view path) {
  std::string p = shown(path);
  return notes(formatted("Workbook file %.*s could not be read\n", width(p), p.data()));
}

message inserting(std::int64_t bytes) {
  return notes(
      formatted("Inserting discoverer worksheet of %lld bytes\n", static_cast<long long>(bytes)));
}

message upload_connected(std::string_view user) {
  return notes(
      formatted("\nConnected to EUL for UPLOAD as user: %.*s\n\n", width(user), user.data()));
}

message not_in_source(std::string_view workbook) {
  return notes(
      formatted("Workbook %.*s not found in the source EUL\n", width(workbook), workbook.data()));
}

message owner_not_in_target(std::string_view owner) {
  std::string o = shown(owner);
  return notes(formatted("Owner %.*s not found in the target EUL\n", width(o), o.data()));
}

message name_too_long(std::string_view name) {
  std::string n = shown(name);
  return notes(formatted("Workbook name %.*s is too long to add _NEW\n", width(n), n.data()));
}

message name_not_storable(std::string_view name, std::string_view charset) {
  std::string n = shown(name);
  std::string c = shown(charset);
  return notes(formatted("The name %.*s cannot be stored in the database's character set %.*s\n",
                         width(n), n.data(), width(c), c.data()));
}

message logon_note(std::string_view warning) {
  std::string w = shown(warning);
  return {message::stream::errors, formatted("Note: %.*s\n", width(w), w.data())};
}

message workbook_count(long count) {
  if (count == 1)
    return notes(std::string("1 workbook\n"));
  else
    return notes(formatted("%ld workbooks\n", count));
}

message verified(std::int64_t bytes, std::string_view name) {
  std::string n = shown(name);
  return notes(formatted("Verified %lld bytes of %.*s\n", static_cast<long long>(bytes), width(n),
                         n.data()));
}

message copy_differs(std::string_view name) {
  std::string n = shown(name);
  return notes(formatted("The copy of %.*s read back from the target differs from the file\n",
                         width(n), n.data()));
}

// perror's line, read while errno still tells the reason.
message file_status_problem() {
  return {message::stream::errors,
          "Problem getting information: " + platform::failure_reason() + "\n"};
}

message oracle_error(const db_status& status) {
  // The client's area holds 70 characters of a message and ends it at a NUL within them. The text
  // is the database's, and a trigger or a procedure words it as it likes: it is shown as names
  // are.
  std::string_view text(status.message.c_str());
  std::string t = shown_text(text.substr(0, 70));
  return notes(formatted("\nORACLE error detected:\n%.*s \n", width(t), t.data()));
}

void add_failure(report& problems, const statement_result& result) {
  // A statement that an interrupt broke is not reported: the interrupt is the run's one report.
  // One that its document's source or destination stopped is theirs to tell.
  if (result.failed() && interruption::notice() == 0 && result.status.code != document_stopped_code)
    problems.push_back(oracle_error(result.status));
}

// Sets of workbooks (-all).

message dumped(std::string_view name, std::string_view owner, std::int64_t bytes,
               std::string_view file) {
  std::string n = shown(name);
  std::string o = shown_owner(owner);
  // The file inside the folder, as the system writes paths.
  std::string f = shown(platform::native_path(file));
  return notes(formatted("Dumped %.*s of %.*s: %lld bytes to %.*s\n", width(n), n.data(), width(o),
                         o.data(), static_cast<long long>(bytes), width(f), f.data()));
}

message dumped_count(long count) {
  if (count == 1)
    return notes(std::string("1 workbook dumped\n"));
  else
    return notes(formatted("%ld workbooks dumped\n", count));
}

message copied(std::string_view name, std::string_view owner, std::string_view copy_name,
               std::string_view copy_owner, std::int64_t bytes) {
  std::string n = shown(name);
  std::string o = shown_owner(owner);
  std::string cn = shown(copy_name);
  std::string co = shown_owner(copy_owner);
  return notes(formatted("Copied %.*s of %.*s to %.*s of %.*s: %lld bytes\n", width(n), n.data(),
                         width(o), o.data(), width(cn), cn.data(), width(co), co.data(),
                         static_cast<long long>(bytes)));
}

message copied_count(long count) {
  if (count == 1)
    return notes(std::string("1 workbook copied\n"));
  else
    return notes(formatted("%ld workbooks copied\n", count));
}

message set_rolled_back() {
  return notes(std::string("The run was rolled back: no workbook was copied\n"));
}

message in_workbook(std::string_view name, std::string_view owner) {
  std::string n = shown(name);
  std::string o = shown_owner(owner);
  return notes(formatted("In workbook %.*s of %.*s\n", width(n), n.data(), width(o), o.data()));
}

message commit_outcome_unknown() {
  return notes(std::string("The commit reported a failure: the copies may be in the target EUL\n"));
}

message folder_not_written() {
  return notes(std::string("The folder was not written: no workbook was dumped\n"));
}

message no_owner(std::string_view workbook) {
  std::string w = shown(workbook);
  return notes(formatted("Workbook %.*s has no owner: give toschema=\n", width(w), w.data()));
}

message repeated_name(std::string_view name) {
  std::string n = shown(name);
  return notes(formatted(
      "Workbooks named %.*s are more than one in the set: -keepshares cannot tell which keeps the "
      "shares\n",
      width(n), n.data()));
}

message manifest_value_too_long(std::string_view file) {
  std::string f = shown(file);
  return notes(
      formatted("The record of %.*s in workbooks.csv holds a text longer than its column\n",
                width(f), f.data()));
}

message not_shared(std::string_view grantee) {
  std::string g = shown(grantee);
  return notes(formatted("Not shared with %.*s: no such user or role in the target EUL\n", width(g),
                         g.data()));
}

message output_folder_not_empty(std::string_view folder) {
  return notes(formatted("The output folder %.*s is not empty\n", width(folder), folder.data()));
}

message output_not_a_folder(std::string_view folder) {
  return notes(formatted("The output folder %.*s is not a folder\n", width(folder), folder.data()));
}

message output_folder_not_made(std::string_view folder, std::string_view reason) {
  return notes(formatted("The output folder %.*s could not be made: %.*s\n", width(folder),
                         folder.data(), width(reason), reason.data()));
}

message output_folder_changed(std::string_view folder) {
  return notes(formatted("The output folder %.*s was changed by someone else\n", width(folder),
                         folder.data()));
}

message hidden_folder_not_removed(std::string_view hidden) {
  return notes(
      formatted("The hidden folder %.*s could not be removed\n", width(hidden), hidden.data()));
}

message folder_not_flushed(std::string_view folder) {
  return notes(formatted("The folder %.*s is in place but could not be flushed to the disk\n",
                         width(folder), folder.data()));
}

message folder_does_not_exist(std::string_view folder) {
  std::string f = shown(folder);
  return notes(formatted("The folder %.*s does not exist\n", width(f), f.data()));
}

message no_workbooks_manifest(std::string_view folder) {
  return notes(formatted("The folder %.*s holds no workbooks.csv\n", width(folder), folder.data()));
}

// What is wrong may quote the record's own bytes.
message manifest_problem(std::string_view manifest, std::size_t line, std::string_view what) {
  std::string w = shown_text(what);
  return notes(formatted("%.*s line %llu: %.*s\n", width(manifest), manifest.data(),
                         static_cast<unsigned long long>(line), width(w), w.data()));
}

message file_outside_folder(std::string_view manifest, std::size_t line, std::string_view file) {
  std::string f = shown(file);
  return notes(formatted("%.*s line %llu: the file %.*s is outside the folder\n", width(manifest),
                         manifest.data(), static_cast<unsigned long long>(line), width(f),
                         f.data()));
}

message file_not_matching(std::string_view file) {
  std::string f = shown(platform::native_path(file));
  return notes(formatted("The file %.*s does not match workbooks.csv\n", width(f), f.data()));
}

message file_named_twice(std::string_view manifest, std::size_t line, std::string_view file,
                         std::size_t also_on) {
  return notes(formatted("%.*s line %llu: the file %.*s is also on line %llu\n", width(manifest),
                         manifest.data(), static_cast<unsigned long long>(line), width(file),
                         file.data(), static_cast<unsigned long long>(also_on)));
}

message manifest_too_large(std::string_view manifest, std::int64_t largest) {
  return notes(formatted("%.*s is larger than %lld bytes\n", width(manifest), manifest.data(),
                         static_cast<long long>(largest)));
}

message manifest_changed() {
  return notes(std::string("The folder's workbooks.csv changed while it was loaded\n"));
}

message not_inserted(std::string_view copy_name) {
  std::string n = shown(copy_name);
  return notes(formatted("The workbook %.*s was not inserted\n", width(n), n.data()));
}

message no_shares_manifest(std::string_view folder) {
  std::string f = shown(folder);
  return notes(
      formatted("The folder %.*s holds no shares.csv: no share was copied\n", width(f), f.data()));
}

message hidden_file_not_removed(std::string_view hidden) {
  std::string h = shown(hidden);
  return notes(formatted("The hidden file %.*s could not be removed\n", width(h), h.data()));
}

message change_refused(std::string_view copy_name) {
  std::string n = shown(copy_name);
  return notes(formatted("The target EUL refused a change to %.*s: a trigger or rule kept it\n",
                         width(n), n.data()));
}

message skipped(std::string_view name, std::string_view owner) {
  std::string n = shown(name);
  std::string o = shown_owner(owner);
  return notes(formatted("Skipped %.*s of %.*s: the workbook holds no document\n", width(n),
                         n.data(), width(o), o.data()));
}

message member_too_large(std::string_view name, std::string_view owner, std::int64_t limit) {
  std::string n = shown(name);
  std::string o = shown_owner(owner);
  return notes(formatted("Workbook %.*s of %.*s is larger than %lld bytes\n", width(n), n.data(),
                         width(o), o.data(), static_cast<long long>(limit)));
}

}  // namespace eulcp::messages
