// Running the program against the stand-in Oracle client, and reading back the calls it made.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "db/statement.h"
#include "test_support.h"

namespace eulcp::testing {

// The folders holding the stand-in client library, whole or without OCIStmtPrepare2, and a
// client that lacks a library it is linked with.
std::filesystem::path standin_library_dir();
std::filesystem::path partial_standin_library_dir();
std::filesystem::path unversioned_standin_library_dir();
std::filesystem::path needs_absent_library_dir();

// Whether a client installed for the whole machine would be found whatever the library path
// says: the tests of the client search can then prove nothing.
bool machine_has_client();

// One run of the program with the stand-in first on the library path, answering from `script`
// (the format is in tests/oci_standin/standin_script.h).
class standin_client {
 public:
  explicit standin_client(std::string_view script,
                          std::filesystem::path library_dir = standin_library_dir());

  process_result run(const std::vector<std::string>& args) const;
  // The environment a run gets, for starting the program some other way.
  std::map<std::string, std::string> environment() const;
  const std::filesystem::path& folder() const { return dir_.path(); }
  // Every call the stand-in saw, one line each, with the bind values of an execute after it.
  std::vector<std::string> calls() const;
  std::filesystem::path operator/(std::string_view name) const { return dir_ / name; }

 private:
  scratch_dir dir_;
  std::filesystem::path library_dir_;
};

// A dump run in `dir` that looks for the Oracle client with this library path variable and
// Oracle home; a stand-in that is loaded writes its calls to dir/calls.log.
process_result dump_looking_for_client(const scratch_dir& dir, const std::string& variable,
                                       const std::string& library_path,
                                       const std::string& oracle_home);

// The calls of each run of a statement, in order: its OCIStmtPrepare2 when the run is the
// statement's first in its session (a statement is prepared once per session and released as the
// session ends), then its binds and defines, its execute with the values bound, and its fetches
// (after a define of the document away from the caller's block, for the check of a second row).
// What each session asks right after its logon (the setting of its comparison and the read of
// its database's character set) is left out; the second form keeps it.
std::vector<std::vector<std::string>> statement_calls(const std::vector<std::string>& calls);
std::vector<std::vector<std::string>> statement_calls_with_settings(
    const std::vector<std::string>& calls);
// The bound values of each run of the statement with this catalogue entry's text, in the
// stand-in's words ("bind 1 int 10").
std::vector<std::vector<std::string>> binds_of(const std::vector<std::string>& log,
                                               const statement& s);
// The statement handle ("stmt3") of one such run, and the SQL text it was prepared with.
std::string statement_handle_of(const std::vector<std::string>& run);
std::string prepared_sql(const std::vector<std::string>& calls,
                         const std::vector<std::string>& run);
// The calls with one of these names, in order, without their arguments past the handles.
std::vector<std::string> calls_named(const std::vector<std::string>& calls,
                                     std::initializer_list<std::string_view> names);
// The round trips the statement prepared with this text made in its session, from the line the
// stand-in writes as it releases it (the first such statement of the log, or -1).
int round_trips(const std::vector<std::string>& calls, std::string_view sql);
// The checksum the stand-in logs for a LONG VARRAW bind.
std::string fnv1a(std::string_view bytes);

}  // namespace eulcp::testing
