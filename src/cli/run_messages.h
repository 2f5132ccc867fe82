// What the run driver prints of its own.
#pragma once

#include <cstdio>
#include <string_view>

namespace eulcp {

// Standard output, unless a list writes CSV there.
void print_banner(std::FILE* out = stdout);
void print_download_connected(std::string_view user, std::FILE* out = stdout);
void print_heading(std::string_view heading);
// On standard error, behind everything printed before it.
void print_interrupted();
// Whether everything printed on standard output reached it; flushes it first.
bool standard_output_written();
// On standard error: standard output could not be written.
void print_standard_output_not_written();
// On standard error: the loader searched the current folder as the program started.
void print_library_path_note();
// An exception that nothing below the run handled, once its work is undone.
void print_not_enough_memory(std::FILE* out);
void print_internal_error(std::string_view what, std::FILE* out);

inline constexpr std::string_view dumping_heading = "\nDumping Worksheet\n\n";
inline constexpr std::string_view loading_heading = "\nLoading Worksheet\n\n";
inline constexpr std::string_view no_action_heading = "\n No action performed\n\n";

}  // namespace eulcp
