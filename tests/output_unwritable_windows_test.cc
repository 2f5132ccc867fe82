// Standard output that cannot be written on Windows: a pipe whose reader has gone. The run says so
// on standard error and ends with 1.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

// Runs the program with standard output a pipe whose reading end is closed before it starts.
// The arguments hold no blanks or quotes, so they join as they are.
process_result run_into_pipe_without_reader(const std::vector<std::string>& args,
                                            const fs::path& folder) {
  scratch_dir capture;
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  process_result r;
  if (!CreatePipe(&read_end, &write_end, &inherited, 0)) return r;
  CloseHandle(read_end);
  HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                          OPEN_EXISTING, 0, nullptr);
  HANDLE err = CreateFileW((capture / "stderr").c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherited,
                           CREATE_ALWAYS, 0, nullptr);
  std::wstring line = L"eulcp";
  for (const std::string& a : args) line += L" " + utf8_path(a).wstring();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = write_end;
  startup.hStdError = err;
  PROCESS_INFORMATION started{};
  fs::path program = fs::absolute(utf8_path(eulcp_path()));
  if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     folder.c_str(), &startup, &started)) {
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(started.hProcess, &code);
    r.status = static_cast<int>(code);
    CloseHandle(started.hProcess);
    CloseHandle(started.hThread);
  }
  CloseHandle(write_end);
  CloseHandle(in);
  CloseHandle(err);
  r.err = read_file(capture / "stderr");
  return r;
}

TEST(UnwritableOutput, AListIntoAPipeWithoutReaderEndsWithOne) {
  for (bool csv : {false, true}) {
    SCOPED_TRACE(csv ? "CSV" : "table");
    scratch_dir dir;
    eul_file eul(dir / "src.db", eul_version::v4);
    eul.add_user(1, "SCOTT");
    for (int i = 0; i < 300; ++i)
      eul.add_v4_document(10 + i, "Workbook" + std::to_string(i), 1, "doc");
    std::vector<std::string> args{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                  "action=list"};
    if (csv) args.emplace_back("-csv");

    process_result r = run_into_pipe_without_reader(args, dir.path());

    EXPECT_EQ(r.status, 1) << r.err;
    std::string said = "The output could not be written\r\n";
    EXPECT_TRUE(r.err.ends_with(said)) << r.err;
  }
}

}  // namespace
}  // namespace eulcp::testing
