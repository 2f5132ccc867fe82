// Every message that the dump and the load print, with its exact text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace eulcp {

void print_output_not_opened();
void print_output_is_an_eul(std::string_view path);
void print_output_not_written();
void print_workbook_not_found();
void print_no_document();
void print_no_memory(std::int64_t bytes);
void print_input_too_large(std::string_view path);
void print_unable_to_open(std::string_view path);
void print_input_not_read(std::string_view path);
void print_inserting(std::int32_t bytes);
void print_upload_connected(std::string_view user);
void print_not_in_source(std::string_view workbook);
void print_owner_not_in_target(std::string_view owner);
void print_name_too_long(std::string_view name);
void print_workbook_count(long count);
void print_verified(std::int32_t bytes, std::string_view name);
void print_copy_differs(std::string_view name);
void print_file_status_problem();  // the perror line, on standard error

// Sets of workbooks (-all).
void print_dumped(std::string_view name, std::string_view owner, std::int32_t bytes,
                  std::string_view file);
void print_dumped_count(long count);
void print_copied(std::string_view name, std::string_view owner, std::string_view copy_name,
                  std::string_view copy_owner, std::int32_t bytes);
void print_copied_count(long count);
void print_set_rolled_back();
void print_folder_not_written();
void print_no_owner(std::string_view workbook);
void print_repeated_name(std::string_view name);
void print_not_shared(std::string_view grantee);
void print_manifest_value_too_long(std::string_view file);

// A set of workbooks in a folder.
void print_output_folder_not_empty(std::string_view folder);
void print_output_not_a_folder(std::string_view folder);
void print_output_folder_not_made(std::string_view folder, std::string_view reason);
void print_output_folder_changed(std::string_view folder);
void print_hidden_folder_not_removed(std::string_view hidden);
void print_folder_not_flushed(std::string_view folder);
void print_no_workbooks_manifest(std::string_view folder);
void print_manifest_problem(std::string_view manifest, std::size_t line, std::string_view what);
void print_file_outside_folder(std::string_view manifest, std::size_t line, std::string_view file);
void print_file_not_matching(std::string_view file);
void print_file_named_twice(std::string_view manifest, std::size_t line, std::string_view file,
                            std::size_t also_on);
void print_manifest_too_large(std::string_view manifest, std::int64_t largest);
void print_manifest_changed();

// What a real EUL holds besides whole workbooks.
void print_not_inserted(std::string_view copy_name);
void print_skipped(std::string_view name, std::string_view owner);
void print_member_too_large(std::string_view name, std::string_view owner);

}  // namespace eulcp
