#include "transfer/transfer_messages.h"

#include <cstdio>

#include <string>

#include "db/text_output.h"
#include "transfer/text/terminal_text.h"

namespace eulcp {
namespace {

int width(std::string_view s) {
  return static_cast<int>(s.size());
}

// A name from an EUL or a folder as the list shows it: a control character or a byte of no
// UTF-8 character in a workbook's name would act on the terminal or split the line instead.
// Every message that names a workbook, an owner, a grantee or a file shows it through here.
std::string shown(std::string_view name) {
  std::string out;
  append_shown(out, name);
  return out;
}

std::string shown_owner(std::string_view owner) {
  return owner.empty() ? std::string("(no owner)") : shown(owner);
}

}  // namespace

void print_output_not_opened() {
  print_text(stdout, "The output file was not opened\n");
}

void print_output_is_an_eul(std::string_view path) {
  print_formatted(stdout, "The output file %.*s is an EUL of this run\n", width(path), path.data());
}

void print_output_not_written() {
  print_text(stdout, "The output file could not be written\n");
}

void print_workbook_not_found() {
  print_formatted(stdout, "%s\n", "Workbook not found!");
}

void print_no_document() {
  print_text(stdout, "The workbook holds no document\n");
}

void print_no_memory(std::int64_t bytes) {
  print_formatted(stdout, "Not enough memory for a workbook of %lld bytes\n",
                  static_cast<long long>(bytes));
}

void print_input_too_large(std::string_view path) {
  std::string p = shown(path);
  print_formatted(stdout, "Workbook file %.*s is larger than 10000000 bytes\n", width(p), p.data());
}

void print_unable_to_open(std::string_view path) {
  std::string p = shown(path);
  print_formatted(stdout, "unable to open %.*s\n", width(p), p.data());
}

void print_input_not_read(std::string_view path) {
  std::string p = shown(path);
  print_formatted(stdout, "Workbook file %.*s could not be read\n", width(p), p.data());
}

void print_inserting(std::int32_t bytes) {
  print_formatted(stdout, "Inserting discoverer worksheet of %d bytes\n", static_cast<int>(bytes));
}

void print_upload_connected(std::string_view user) {
  print_formatted(stdout, "\nConnected to EUL for UPLOAD as user: %.*s\n\n", width(user),
                  user.data());
}

void print_not_in_source(std::string_view workbook) {
  print_formatted(stdout, "Workbook %.*s not found in the source EUL\n", width(workbook),
                  workbook.data());
}

void print_owner_not_in_target(std::string_view owner) {
  std::string o = shown(owner);
  print_formatted(stdout, "Owner %.*s not found in the target EUL\n", width(o), o.data());
}

void print_name_too_long(std::string_view name) {
  std::string n = shown(name);
  print_formatted(stdout, "Workbook name %.*s is too long to add _NEW\n", width(n), n.data());
}

void print_workbook_count(long count) {
  if (count == 1)
    print_text(stdout, "1 workbook\n");
  else
    print_formatted(stdout, "%ld workbooks\n", count);
}

void print_verified(std::int32_t bytes, std::string_view name) {
  std::string n = shown(name);
  print_formatted(stdout, "Verified %d bytes of %.*s\n", static_cast<int>(bytes), width(n),
                  n.data());
}

void print_copy_differs(std::string_view name) {
  std::string n = shown(name);
  print_formatted(stdout, "The copy of %.*s read back from the target differs from the file\n",
                  width(n), n.data());
}

void print_file_status_problem() {
  std::fflush(stdout);  // keeps the two streams in the order they were written
  std::perror("Problem getting information");
}

// Sets of workbooks (-all).

void print_dumped(std::string_view name, std::string_view owner, std::int32_t bytes,
                  std::string_view file) {
  std::string n = shown(name);
  std::string o = shown_owner(owner);
  std::string f = shown(file);
  print_formatted(stdout, "Dumped %.*s of %.*s: %d bytes to %.*s\n", width(n), n.data(), width(o),
                  o.data(), static_cast<int>(bytes), width(f), f.data());
}

void print_dumped_count(long count) {
  if (count == 1)
    print_text(stdout, "1 workbook dumped\n");
  else
    print_formatted(stdout, "%ld workbooks dumped\n", count);
}

void print_copied(std::string_view name, std::string_view owner, std::string_view copy_name,
                  std::string_view copy_owner, std::int32_t bytes) {
  std::string n = shown(name);
  std::string o = shown_owner(owner);
  std::string cn = shown(copy_name);
  std::string co = shown_owner(copy_owner);
  print_formatted(stdout, "Copied %.*s of %.*s to %.*s of %.*s: %d bytes\n", width(n), n.data(),
                  width(o), o.data(), width(cn), cn.data(), width(co), co.data(),
                  static_cast<int>(bytes));
}

void print_copied_count(long count) {
  if (count == 1)
    print_text(stdout, "1 workbook copied\n");
  else
    print_formatted(stdout, "%ld workbooks copied\n", count);
}

void print_set_rolled_back() {
  print_text(stdout, "The run was rolled back: no workbook was copied\n");
}

void print_folder_not_written() {
  print_text(stdout, "The folder was not written: no workbook was dumped\n");
}

void print_no_owner(std::string_view workbook) {
  std::string w = shown(workbook);
  print_formatted(stdout, "Workbook %.*s has no owner: give toschema=\n", width(w), w.data());
}

void print_repeated_name(std::string_view name) {
  std::string n = shown(name);
  print_formatted(
      stdout,
      "Workbooks named %.*s are more than one in the set: -keepshares cannot tell which keeps the "
      "shares\n",
      width(n), n.data());
}

void print_manifest_value_too_long(std::string_view file) {
  std::string f = shown(file);
  print_formatted(stdout,
                  "The record of %.*s in workbooks.csv holds a text longer than its column\n",
                  width(f), f.data());
}

void print_not_shared(std::string_view grantee) {
  std::string g = shown(grantee);
  print_formatted(stdout, "Not shared with %.*s: no such user or role in the target EUL\n",
                  width(g), g.data());
}

void print_output_folder_not_empty(std::string_view folder) {
  print_formatted(stdout, "The output folder %.*s is not empty\n", width(folder), folder.data());
}

void print_output_not_a_folder(std::string_view folder) {
  print_formatted(stdout, "The output folder %.*s is not a folder\n", width(folder), folder.data());
}

void print_output_folder_not_made(std::string_view folder, std::string_view reason) {
  print_formatted(stdout, "The output folder %.*s could not be made: %.*s\n", width(folder),
                  folder.data(), width(reason), reason.data());
}

void print_output_folder_changed(std::string_view folder) {
  print_formatted(stdout, "The output folder %.*s was changed by someone else\n", width(folder),
                  folder.data());
}

void print_hidden_folder_not_removed(std::string_view hidden) {
  print_formatted(stdout, "The hidden folder %.*s could not be removed\n", width(hidden),
                  hidden.data());
}

void print_folder_not_flushed(std::string_view folder) {
  print_formatted(stdout, "The folder %.*s is in place but could not be flushed to the disk\n",
                  width(folder), folder.data());
}

void print_no_workbooks_manifest(std::string_view folder) {
  print_formatted(stdout, "The folder %.*s holds no workbooks.csv\n", width(folder), folder.data());
}

// What is wrong may quote the record's own bytes.
void print_manifest_problem(std::string_view manifest, std::size_t line, std::string_view what) {
  std::string w = shown(what);
  print_formatted(stdout, "%.*s line %llu: %.*s\n", width(manifest), manifest.data(),
                  static_cast<unsigned long long>(line), width(w), w.data());
}

void print_file_outside_folder(std::string_view manifest, std::size_t line, std::string_view file) {
  std::string f = shown(file);
  print_formatted(stdout, "%.*s line %llu: the file %.*s is outside the folder\n", width(manifest),
                  manifest.data(), static_cast<unsigned long long>(line), width(f), f.data());
}

void print_file_not_matching(std::string_view file) {
  std::string f = shown(file);
  print_formatted(stdout, "The file %.*s does not match workbooks.csv\n", width(f), f.data());
}

void print_file_named_twice(std::string_view manifest, std::size_t line, std::string_view file,
                            std::size_t also_on) {
  print_formatted(stdout, "%.*s line %llu: the file %.*s is also on line %llu\n", width(manifest),
                  manifest.data(), static_cast<unsigned long long>(line), width(file), file.data(),
                  static_cast<unsigned long long>(also_on));
}

void print_manifest_too_large(std::string_view manifest, std::int64_t largest) {
  print_formatted(stdout, "%.*s is larger than %lld bytes\n", width(manifest), manifest.data(),
                  static_cast<long long>(largest));
}

void print_manifest_changed() {
  print_text(stdout, "The folder's workbooks.csv changed while it was loaded\n");
}

void print_not_inserted(std::string_view copy_name) {
  std::string n = shown(copy_name);
  print_formatted(stdout, "The workbook %.*s was not inserted\n", width(n), n.data());
}

void print_skipped(std::string_view name, std::string_view owner) {
  std::string n = shown(name);
  std::string o = shown_owner(owner);
  print_formatted(stdout, "Skipped %.*s of %.*s: the workbook holds no document\n", width(n),
                  n.data(), width(o), o.data());
}

void print_member_too_large(std::string_view name, std::string_view owner) {
  std::string n = shown(name);
  std::string o = shown_owner(owner);
  print_formatted(stdout, "Workbook %.*s of %.*s is larger than 10000000 bytes\n", width(n),
                  n.data(), width(o), o.data());
}

}  // namespace eulcp
