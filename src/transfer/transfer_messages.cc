#include "transfer/transfer_messages.h"

#include <cstdio>

#include "db/text_output.h"

namespace eulcp {
namespace {

int width(std::string_view s) {
  return static_cast<int>(s.size());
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
  print_formatted(stdout, "Workbook file %.*s is larger than 10000000 bytes\n", width(path),
                  path.data());
}

void print_unable_to_open(std::string_view path) {
  print_formatted(stdout, "unable to open %.*s\n", width(path), path.data());
}

void print_input_not_read(std::string_view path) {
  print_formatted(stdout, "Workbook file %.*s could not be read\n", width(path), path.data());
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
  print_formatted(stdout, "Owner %.*s not found in the target EUL\n", width(owner), owner.data());
}

void print_name_too_long(std::string_view name) {
  print_formatted(stdout, "Workbook name %.*s is too long to add _NEW\n", width(name), name.data());
}

void print_workbook_count(long count) {
  if (count == 1)
    print_text(stdout, "1 workbook\n");
  else
    print_formatted(stdout, "%ld workbooks\n", count);
}

void print_verified(std::int32_t bytes, std::string_view name) {
  print_formatted(stdout, "Verified %d bytes of %.*s\n", static_cast<int>(bytes), width(name),
                  name.data());
}

void print_copy_differs(std::string_view name) {
  print_formatted(stdout, "The copy of %.*s read back from the target differs from the file\n",
                  width(name), name.data());
}

void print_file_status_problem() {
  std::fflush(stdout);  // keeps the two streams in the order they were written
  std::perror("Problem getting information");
}

// Sets of workbooks (-all).

void print_dumped(std::string_view name, std::string_view owner, std::int32_t bytes,
                  std::string_view file) {
  print_formatted(stdout, "Dumped %.*s of %.*s: %d bytes to %.*s\n", width(name), name.data(),
                  width(owner), owner.data(), static_cast<int>(bytes), width(file), file.data());
}

void print_dumped_count(long count) {
  if (count == 1)
    print_text(stdout, "1 workbook dumped\n");
  else
    print_formatted(stdout, "%ld workbooks dumped\n", count);
}

void print_copied(std::string_view name, std::string_view owner, std::string_view copy_name,
                  std::string_view copy_owner, std::int32_t bytes) {
  print_formatted(stdout, "Copied %.*s of %.*s to %.*s of %.*s: %d bytes\n", width(name),
                  name.data(), width(owner), owner.data(), width(copy_name), copy_name.data(),
                  width(copy_owner), copy_owner.data(), static_cast<int>(bytes));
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
  print_formatted(stdout, "Workbook %.*s has no owner: give toschema=\n", width(workbook),
                  workbook.data());
}

void print_repeated_name(std::string_view name) {
  print_formatted(
      stdout,
      "Workbooks named %.*s are more than one in the set: -keepshares cannot tell which keeps the "
      "shares\n",
      width(name), name.data());
}

void print_manifest_value_too_long(std::string_view file) {
  print_formatted(stdout,
                  "The record of %.*s in workbooks.csv holds a text longer than its column\n",
                  width(file), file.data());
}

void print_not_shared(std::string_view grantee) {
  print_formatted(stdout, "Not shared with %.*s: no such user or role in the target EUL\n",
                  width(grantee), grantee.data());
}

void print_output_folder_not_empty(std::string_view folder) {
  print_formatted(stdout, "The output folder %.*s is not empty\n", width(folder), folder.data());
}

void print_no_workbooks_manifest(std::string_view folder) {
  print_formatted(stdout, "The folder %.*s holds no workbooks.csv\n", width(folder), folder.data());
}

void print_manifest_problem(std::string_view manifest, std::size_t line, std::string_view what) {
  print_formatted(stdout, "%.*s line %llu: %.*s\n", width(manifest), manifest.data(),
                  static_cast<unsigned long long>(line), width(what), what.data());
}

void print_file_outside_folder(std::string_view manifest, std::size_t line, std::string_view file) {
  print_formatted(stdout, "%.*s line %llu: the file %.*s is outside the folder\n", width(manifest),
                  manifest.data(), static_cast<unsigned long long>(line), width(file), file.data());
}

void print_file_not_matching(std::string_view file) {
  print_formatted(stdout, "The file %.*s does not match workbooks.csv\n", width(file), file.data());
}

void print_manifest_changed() {
  print_text(stdout, "The folder's workbooks.csv changed while it was loaded\n");
}

void print_not_inserted(std::string_view copy_name) {
  print_formatted(stdout, "The workbook %.*s was not inserted\n", width(copy_name),
                  copy_name.data());
}

void print_skipped(std::string_view name, std::string_view owner) {
  print_formatted(stdout, "Skipped %.*s of %.*s: the workbook holds no document\n", width(name),
                  name.data(), width(owner), owner.data());
}

void print_member_too_large(std::string_view name, std::string_view owner) {
  print_formatted(stdout, "Workbook %.*s of %.*s is larger than 10000000 bytes\n", width(name),
                  name.data(), width(owner), owner.data());
}

}  // namespace eulcp
