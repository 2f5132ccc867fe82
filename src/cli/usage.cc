#include "cli/usage.h"

#include <cstdio>

#include "cli/text_output.h"

#include "cli/program_version.h"

namespace eulcp {

void print_usage(const char* program_path) {
  static constexpr const char* lines[] = {
      "fromuser=FROM_EUL_OWNER/password@connect_string",
      "[touser=TO_EUL_OWNER/password@connect_string]",
      "workbook=workbook_name",
      "[fromschema=FROM_WORKBOOK_OWNER]",
      "toschema=TO_WORKBOOK_OWNER",
      "file=filename",
      "action=dump/load/both",
      "[-help]",
      "[-replace]",
      "[-v3]\n",
  };
  print_formatted(stdout, "\n%s usage:\n", program_path);
  for (const char* line : lines) print_formatted(stdout, "%s\n", line);
}

void print_help() {
  static constexpr const char* entries[] = {
      "\nfromuser=FROM_EUL_OWNER   The owner of the EUL userid/password@connect_string\n"
      "                          the workbook is located in.\n\n",
      "touser=TO_EUL_OWNER       The owner of the EUL userid/password@connect_string\n"
      "                          the workbook is copied to (target database).\n\n",
      "workbook=workbook_name    The name of the workbook. Use double quotes if there\n"
      "                          is a space in the name.\n"
      "                          New name will be workbook_name_NEW.\n\n",
      "toschema=schema_name      The schema owner of the workbook target database.\n\n",
      "fromschema=schema_name      The schema owner of the workbook source database.\n\n",
      "ifile=file_name           The file name of the output file for dumping or\n"
      "                          loading a workbook.\n\n",
      "action=dump/load/both     Dump the workbook to ifile, load the workbook from\n"
      "                          ifile or do both at once.\n\n",
      "-help                     This help.\n",
      "-v3                       Copy wookbook from Version 3.x EUL must have TOUSER\n"
      "                          v4.x (use with caution).\n",
      "-replace                  Replace the workbook in the new schema \n"
      "                                      (use with caution).\n",
  };
  // What came after the first release, one line each, behind the first release's text as it was.
  static constexpr const char* later[] = {
      "\n",
      "action=list               List the workbooks of the EUL of fromuser=.\n",
      "-all                      Dump, load or copy every workbook of the selection.\n",
      "fromschema=OWNER          With action=list or -all: only that owner's.\n",
      "-verify                   Read each copy back and compare it before the commit.\n",
      "-keepshares               With -replace: the copy takes the replaced shares.\n",
      "-copyshares               Give each copy its source workbook's shares, by name.\n",
      "-csv                      With action=list: the list as CSV on standard output.\n",
      "-version                  Print eulcp's version.\n",
      "The manual page tells the rest: man eulcp (on Windows, README.txt).\n",
  };
  for (const char* entry : entries) print_text(stdout, entry);
  for (const char* line : later) print_text(stdout, line);
}

void print_value_too_long(std::string_view key, int capacity) {
  print_formatted(stdout, "Value of %.*s is longer than %d characters\n",
                  static_cast<int>(key.size()), key.data(), capacity);
}

void print_version() {
  print_formatted(stdout, "eulcp %.*s\n", static_cast<int>(program_version.size()),
                  program_version.data());
}

}  // namespace eulcp
