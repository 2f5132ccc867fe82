// The program on a machine without a usable Oracle client: an Oracle CONNECT fails cleanly,
// saying what is wrong and how to put it right, and nothing else runs on it. And where the
// client is looked for: the library path, then the Oracle home, never the current folder.
#include <gtest/gtest.h>

#include "oracle/oracle_library.h"
#include "oracle_standin.h"
#include "platform/libraries.h"

namespace eulcp::testing {
namespace {

process_result run_with_libraries(const std::filesystem::path& dir,
                                  const std::vector<std::string>& args) {
  process_options options;
  options.environment = {{std::string(library_path_variable()), utf8(dir)}, {"ORACLE_HOME", ""}};
  return run_eulcp(args, options);
}

void expect_no_password(const process_result& r, std::string_view password) {
  EXPECT_EQ(r.out.find(password), std::string::npos) << r.out;
  EXPECT_EQ(r.err.find(password), std::string::npos) << r.err;
}

const std::string no_client =
    oracle_report("No Oracle client found: " + std::string(platform::client_install_hint()));

TEST(OracleWithoutClient, SourceConnectFailsAndTheRunEnds) {
  if (machine_has_client()) GTEST_SKIP() << "an Oracle client is installed on this machine";
  scratch_dir dir;
  std::filesystem::create_directory(dir / "lib");
  process_result r = run_with_libraries(
      dir / "lib", {"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
                    "file=" + utf8(dir / "wb"), "action=dump"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_banner(r.out), no_client);
  EXPECT_EQ(r.err, "");
  expect_no_password(r, "tiger");
}

TEST(OracleWithoutClient, TargetConnectFailsAndNothingIsInserted) {
  if (machine_has_client()) GTEST_SKIP() << "an Oracle client is installed on this machine";
  scratch_dir dir;
  std::filesystem::create_directory(dir / "lib");
  eul_file eul(dir / "v4.db", eul_version::v4);
  eul.add_user(1, "SCOTT");
  eul.add_v4_document(10, "Sales", 1, "doc");
  write_file(dir / "wb", "doc");
  std::string before = eul.scalar("select count(*) from EUL4_DOCUMENTS");
  process_result r = run_with_libraries(
      dir / "lib", {"fromuser=" + eul.connect_text("scott", "tiger"), "touser=eul4/secret@orcl",
                    "workbook=Sales", "toschema=SCOTT", "file=" + utf8(dir / "wb"), "action=load"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_banner(r.out),
            "\nConnected to EUL for DOWNLOAD as user: scott\n\n\nLoading Worksheet\n\n"
            "Inserting discoverer worksheet of 3 bytes\n" +
                no_client);
  EXPECT_EQ(eul.scalar("select count(*) from EUL4_DOCUMENTS"), before);
  expect_no_password(r, "secret");
  expect_no_password(r, "tiger");
}

TEST(OracleWithoutClient, ClientWithoutAnEntryPointIsRefusedBeforeLogon) {
  if (machine_has_client()) GTEST_SKIP() << "an Oracle client is installed on this machine";
  scratch_dir dir;
  process_result r = run_with_libraries(
      partial_standin_library_dir(), {"fromuser=scott/tiger@orcl", "workbook=Sales",
                                      "toschema=SCOTT", "file=" + utf8(dir / "wb"), "action=dump"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_banner(r.out),
            oracle_report("Oracle client has no OCIStmtPrepare2: install a newer Oracle client"));
  expect_no_password(r, "tiger");
}

TEST(OracleWithoutClient, ClientThatDoesNotLoadSaysWhy) {
  if (machine_has_client()) GTEST_SKIP() << "an Oracle client is installed on this machine";
  scratch_dir dir;
  std::filesystem::create_directory(dir / "lib");
  std::string name = platform::client_library_names().front();
  write_file(dir / "lib" / utf8_path(name), std::string(4096, 'x'));  // not a library
  process_result r = run_with_libraries(
      dir / "lib", {"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
                    "file=" + utf8(dir / "wb"), "action=dump"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_banner(r.out),
            oracle_report("Oracle client does not load: " + not_a_library_problem(name)));
  expect_no_password(r, "tiger");
}

// Windows answers as if there were no client at all; the administrator must hear what is missing.
TEST(OracleWithoutClient, ClientLackingALibraryItNeedsSaysSo) {
  if (machine_has_client()) GTEST_SKIP() << "an Oracle client is installed on this machine";
  scratch_dir dir;
  process_result r = run_with_libraries(
      needs_absent_library_dir(), {"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
                                   "file=" + utf8(dir / "wb"), "action=dump"});
  EXPECT_EQ(r.status, 1);
  std::string name = platform::client_library_names().front();
  EXPECT_EQ(after_banner(r.out),
            oracle_report(
                ("Oracle client does not load: " + missing_library_problem(name)).substr(0, 70)));
  expect_no_password(r, "tiger");
}

// The stand-in under the name the client has in `folder`.
std::filesystem::path copy_standin_as_client(const std::filesystem::path& folder) {
  std::filesystem::path name = client_in_oracle_home(folder).filename();
  std::filesystem::copy_file(standin_library_dir() / name, folder / name);
  return folder / name;
}

TEST(OracleClientSearch, TheCurrentFolderIsNotSearched) {
  if (machine_has_client()) GTEST_SKIP() << "an Oracle client is installed on this machine";
  scratch_dir dir;
  std::filesystem::create_directory(dir / "lib");
  copy_standin_as_client(dir.path());
  process_result r =
      dump_looking_for_client(dir, std::string(library_path_variable()), utf8(dir / "lib"), "");

  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_banner(r.out), no_client);
  EXPECT_FALSE(std::filesystem::exists(dir / "calls.log"));
}

// A relative Oracle home names a folder below wherever the program runs: a client there is not
// taken.
TEST(OracleClientSearch, ARelativeOracleHomeIsNotSearched) {
  if (machine_has_client()) GTEST_SKIP() << "an Oracle client is installed on this machine";
  scratch_dir dir;
  std::filesystem::create_directory(dir / "lib");
  std::filesystem::create_directories(client_in_oracle_home(dir / "home").parent_path());
  copy_standin_as_client(client_in_oracle_home(dir / "home").parent_path());
  process_result r =
      dump_looking_for_client(dir, std::string(library_path_variable()), utf8(dir / "lib"), "home");

  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_banner(r.out), no_client);
  EXPECT_FALSE(std::filesystem::exists(dir / "calls.log"));
}

TEST(OracleClientSearch, TheOracleHomeIsSearchedAfterTheLibraryPath) {
  if (machine_has_client()) GTEST_SKIP() << "an Oracle client is installed on this machine";
  scratch_dir dir;
  std::filesystem::create_directory(dir / "lib");
  std::filesystem::create_directories(client_in_oracle_home(dir / "home").parent_path());
  copy_standin_as_client(client_in_oracle_home(dir / "home").parent_path());
  write_file(dir / "script",
             "when logon scott\nerror 1017 ORA-01017: invalid username/password; logon denied\n");
  process_options options;
  options.environment = {{std::string(library_path_variable()), utf8(dir / "lib")},
                         {"ORACLE_HOME", utf8(dir / "home")},
                         {"OCI_STANDIN_LOG", utf8(dir / "calls.log")},
                         {"OCI_STANDIN_SCRIPT", utf8(dir / "script")}};

  process_result r = run_eulcp({"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
                                "file=" + utf8(dir / "wb"), "action=dump"},
                               options);

  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(after_banner(r.out),
            oracle_report("ORA-01017: invalid username/password; logon denied"));
  EXPECT_NE(read_file(dir / "calls.log").find("OCIEnvNlsCreate "), std::string::npos);
}

}  // namespace
}  // namespace eulcp::testing
