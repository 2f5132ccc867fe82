// Every message of the dump, the load and the list, with its exact text, for the run to print.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "db/run_statement.h"
#include "transfer/report.h"

namespace eulcp::messages {

message output_not_opened();
// Which file, and why, on standard error.
message output_not_opened_because(std::string_view path, std::string_view reason);
message output_is_an_eul(std::string_view path);
message output_not_written();
message output_file_changed(std::string_view path);
message planted_file(std::string_view path);
message journal_not_owners(std::string_view journal);
message workbook_not_found();
message no_document();
message no_memory(std::int64_t bytes);
message input_too_large(std::string_view path, std::int64_t limit);
message unable_to_open(std::string_view path);
message input_not_read(std::string_view path);
message inserting(std::int64_t bytes);
message upload_connected(std::string_view user);
message not_in_source(std::string_view workbook);
message owner_not_in_target(std::string_view owner);
message name_too_long(std::string_view name);
// A name that the target's database character set cannot hold, which would be stored otherwise.
message name_not_storable(std::string_view name, std::string_view charset);
// A logon that succeeded with a warning (ORA-28002: the password will expire), on standard error.
message logon_note(std::string_view warning);
message workbook_count(long count);
message verified(std::int64_t bytes, std::string_view name);
message copy_differs(std::string_view name);
message file_status_problem();  // the perror line, on standard error

// A statement's failure as the client reports it.
message oracle_error(const db_status& status);
// Adds the report of `result` when it failed, unless an interrupt broke it.
void add_failure(report& problems, const statement_result& result);

// Sets of workbooks (-all).
message dumped(std::string_view name, std::string_view owner, std::int64_t bytes,
               std::string_view file);
message dumped_count(long count);
message copied(std::string_view name, std::string_view owner, std::string_view copy_name,
               std::string_view copy_owner, std::int64_t bytes);
message copied_count(long count);
message set_rolled_back();
// Which member of a set a failure was met in, right after its report.
message in_workbook(std::string_view name, std::string_view owner);
message commit_outcome_unknown();
message folder_not_written();
message no_owner(std::string_view workbook);
message repeated_name(std::string_view name);
message not_shared(std::string_view grantee);
message manifest_value_too_long(std::string_view file);

// A set of workbooks in a folder.
message output_folder_not_empty(std::string_view folder);
message output_not_a_folder(std::string_view folder);
message output_folder_not_made(std::string_view folder, std::string_view reason);
message output_folder_changed(std::string_view folder);
message hidden_folder_not_removed(std::string_view hidden);
message folder_not_flushed(std::string_view folder);
message no_workbooks_manifest(std::string_view folder);
message folder_does_not_exist(std::string_view folder);
message manifest_problem(std::string_view manifest, std::size_t line, std::string_view what);
message file_outside_folder(std::string_view manifest, std::size_t line, std::string_view file);
message file_not_matching(std::string_view file);
message file_named_twice(std::string_view manifest, std::size_t line, std::string_view file,
                         std::size_t also_on);
message manifest_too_large(std::string_view manifest, std::int64_t largest);
message manifest_changed();

// What a real EUL holds besides whole workbooks.
message not_inserted(std::string_view copy_name);
message change_refused(std::string_view copy_name);
message hidden_file_not_removed(std::string_view hidden);
message no_shares_manifest(std::string_view folder);
message skipped(std::string_view name, std::string_view owner);
message member_too_large(std::string_view name, std::string_view owner, std::int64_t limit);

}  // namespace eulcp::messages
