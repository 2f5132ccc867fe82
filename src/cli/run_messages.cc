#include "cli/run_messages.h"

#include <cstdio>
#include <string>

#include "cli/text_output.h"
#include "transfer/text/terminal_text.h"

#include "cli/program_version.h"

namespace eulcp {

void print_banner(std::FILE* out) {
  print_formatted(
      out,
      "\n\nv%.*s eulcp: copies one workbook between End User Layers. Free to use, no warranty.\n"
      "Contact: https://eulcp.example.org  eulcp-team@example.org\n\n",
      static_cast<int>(program_version.size()), program_version.data());
}

void print_download_connected(std::string_view user, std::FILE* out) {
  print_formatted(out, "\nConnected to EUL for DOWNLOAD as user: %.*s\n\n",
                  static_cast<int>(user.size()), user.data());
}

void print_heading(std::string_view heading) {
  print_text(stdout, heading);
}

void print_interrupted() {
  std::fflush(stdout);
  print_text(stderr, "Interrupted\n");
}

bool standard_output_written() {
  return std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
}

void print_standard_output_not_written() {
  print_text(stderr, "The output could not be written\n");
}

void print_library_path_note() {
  print_text(stderr,
             "Note: LD_LIBRARY_PATH has an empty, . or relative entry: the system searched the "
             "current folder for the libraries eulcp starts with\n");
}

void print_not_enough_memory(std::FILE* out) {
  print_text(out, "Not enough memory\n");
}

// The text may quote a name or a path.
void print_internal_error(std::string_view what, std::FILE* out) {
  std::string shown;
  append_shown(shown, what);
  print_formatted(out, "Internal error: %.*s\n", static_cast<int>(shown.size()), shown.data());
}

}  // namespace eulcp
