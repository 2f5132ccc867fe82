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

void print_output_not_written() {
  print_text(stdout, "The output file could not be written\n");
}

void print_workbook_not_found() {
  print_formatted(stdout, "%s\n", "Workbook not found!");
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

}  // namespace eulcp
