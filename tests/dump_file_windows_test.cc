// The workbook file on Windows: a program holding a file open can keep it from being replaced,
// the replaced file keeps who may read it, names are compared as the file system compares them.
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

struct share_case {
  const char* name;
  DWORD access;
  DWORD share;
};
void PrintTo(const share_case& c, std::ostream* os) {
  *os << c.name;
}

class DumpHeldTarget : public ::testing::TestWithParam<share_case> {};

// Another program has the target open without letting it be deleted: the rename cannot replace
// it, so the old document stays as it was and the file written beside it goes again.
TEST_P(DumpHeldTarget, FailsAndLeavesTheOldFile) {
  const share_case& c = GetParam();
  eul_pair euls(eul_version::v4);
  euls.source().add_user(1, "SCOTT");
  euls.source().add_v4_document(10, "Sales", 1, every_byte_value(5000));
  write_file(euls / "wb", "an older workbook\r\n");
  HANDLE held = CreateFileW((euls / "wb").c_str(), c.access, c.share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();

  process_result r = euls.run({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                               "workbook=Sales", "toschema=SCOTT", "file=wb", "action=dump"});
  CloseHandle(held);

  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, "\nDumping Worksheet\n\n"), "The output file could not be written\n");
  EXPECT_EQ(read_file(euls / "wb"), "an older workbook\r\n");
  EXPECT_EQ(names_in(euls.folder()), (std::vector<std::string>{"dst.db", "src.db", "wb"}));
}

INSTANTIATE_TEST_SUITE_P(Holders, DumpHeldTarget,
                         ::testing::Values(share_case{"Reader", GENERIC_READ,
                                                      FILE_SHARE_READ | FILE_SHARE_WRITE},
                                           share_case{"Writer", GENERIC_WRITE, FILE_SHARE_READ},
                                           share_case{"Exclusive", GENERIC_READ, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The file system ignores letter case: another spelling of an EUL's name is that EUL.
TEST(DumpIntoAnEul, IsRefusedWhateverTheLetterCase) {
  for (const char* file : {"SRC.DB", "Dst.Db", "SRC.DB-JOURNAL", ".\\src.db-Wal"}) {
    SCOPED_TRACE(file);
    eul_pair euls(eul_version::v4);
    euls.source().add_user(1, "SCOTT");
    euls.source().add_v4_document(10, "Sales", 1, every_byte_value(5000));
    std::string source_bytes = read_file(euls / "src.db");
    std::string target_bytes = read_file(euls / "dst.db");

    process_result r =
        euls.run({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                  "touser=" + sqlite_connect_text("scott", "pw", "dst.db"), "workbook=Sales",
                  "toschema=SCOTT", std::string("file=") + file, "action=both"});

    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(text_after(r.out, "\nLoading Worksheet\n\n"),
              std::string("The output file ") + file + " is an EUL of this run\n");
    EXPECT_TRUE(read_file(euls / "src.db") == source_bytes);
    EXPECT_TRUE(read_file(euls / "dst.db") == target_bytes);
    EXPECT_EQ(names_in(euls.folder()), (std::vector<std::string>{"dst.db", "src.db"}));
  }
}

// Who may read a file, as text ("D:P(A;;FA;;;WD)"); empty when it cannot be read.
std::string access_of(const std::filesystem::path& p) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(p.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                            nullptr, nullptr, &sd) != ERROR_SUCCESS)
    return {};
  wchar_t* text = nullptr;
  ConvertSecurityDescriptorToStringSecurityDescriptorW(sd, SDDL_REVISION_1,
                                                       DACL_SECURITY_INFORMATION, &text, nullptr);
  std::string access = text != nullptr ? utf8(text) : "";
  LocalFree(text);
  LocalFree(sd);
  return access;
}

bool set_access(const std::filesystem::path& p, const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr))
    return false;
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL dacl = nullptr;
  GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted);
  std::wstring name = p.wstring();
  bool set = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                   DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                   nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
  LocalFree(sd);
  return set;
}

// An administrator narrowed who may read the file: the new document takes its place and keeps
// that, rather than what the folder would give a new file.
TEST(DumpReplacingAFile, KeepsItsSecurityDescriptor) {
  eul_pair euls(eul_version::v4);
  euls.source().add_user(1, "SCOTT");
  euls.source().add_v4_document(10, "Sales", 1, every_byte_value(5000));
  write_file(euls / "wb", "an older workbook");
  ASSERT_TRUE(set_access(euls / "wb", L"D:P(A;;FA;;;WD)"));
  std::string before = access_of(euls / "wb");
  ASSERT_NE(before, "");

  process_result r = euls.run({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                               "workbook=Sales", "toschema=SCOTT", "file=wb", "action=dump"});

  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(read_file(euls / "wb") == every_byte_value(5000));
  EXPECT_EQ(names_in(euls.folder()), (std::vector<std::string>{"dst.db", "src.db", "wb"}));
  std::string after = access_of(euls / "wb");
  if (after != before && !wine_version().empty())
    GTEST_SKIP() << "Wine " << wine_version()
                 << " keeps no security descriptor of a file's own: it shows one made from the "
                    "Unix mode, which its ReplaceFileW does not carry over";
  EXPECT_EQ(after, before);
}

// A link at file= is replaced by the document; the file it pointed at keeps its own.
TEST(DumpToALink, ReplacesTheLinkAndLeavesWhatItPointedAt) {
  eul_pair euls(eul_version::v4);
  euls.source().add_user(1, "SCOTT");
  euls.source().add_v4_document(10, "Sales", 1, "the document");
  write_file(euls / "elsewhere", "someone else's workbook");
  CreateSymbolicLinkW((euls / "wb").c_str(), (euls / "elsewhere").c_str(),
                      SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  DWORD attributes = GetFileAttributesW((euls / "wb").c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    GTEST_SKIP() << "no symbolic link can be made here"
                 << (wine_version().empty() ? "" : " (Wine makes none)");

  process_result r = euls.run({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                               "workbook=Sales", "toschema=SCOTT", "file=wb", "action=dump"});

  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(read_file(euls / "elsewhere"), "someone else's workbook");
  EXPECT_EQ(read_file(euls / "wb"), "the document");
  EXPECT_EQ(GetFileAttributesW((euls / "wb").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
}

// The console's names are the console, never a file: where there is no console, there is nothing
// to write to and nothing is made.
TEST(DumpToTheConsole, WritesToItAndMakesNoFile) {
  HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
  bool has_console = console != INVALID_HANDLE_VALUE;
  if (has_console) CloseHandle(console);
  for (const char* file : {"CON", "con", "CONOUT$"}) {
    SCOPED_TRACE(file);
    eul_pair euls(eul_version::v4);
    euls.source().add_user(1, "SCOTT");
    euls.source().add_v4_document(10, "Sales", 1, "the document");

    process_result r =
        euls.run({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"), "workbook=Sales",
                  "toschema=SCOTT", std::string("file=") + file, "action=dump"});

    EXPECT_EQ(r.status, has_console ? 0 : 1) << r.out;
    EXPECT_EQ(text_after(r.out, "\nDumping Worksheet\n\n"),
              has_console ? "" : "The output file was not opened\n");
    EXPECT_EQ(names_in(euls.folder()), (std::vector<std::string>{"dst.db", "src.db"}));
  }
}

// The reasons are Windows' own, never the C library's POSIX words, and the paths eulcp makes
// inside a set's folder have backslashes.
TEST(WindowsMessages, GiveTheSystemsReasonInItsOwnWords) {
  eul_pair euls(eul_version::v4);
  euls.source().add_user(1, "SCOTT");
  euls.source().add_v4_document(10, "Sales", 1, "the document");
  const std::string source = "fromuser=" + sqlite_connect_text("scott", "pw", "src.db");
  const std::string missing_path = missing_folder_reason();
  ASSERT_NE(missing_path, "");

  process_result dump =
      euls.run({source, "workbook=Sales", "toschema=SCOTT", "file=nowhere\\wb", "action=dump"});
  EXPECT_EQ(dump.status, 1) << dump.out;
  EXPECT_EQ(text_after(dump.out, "\nDumping Worksheet\n\n"), "The output file was not opened\n");
  EXPECT_EQ(dump.err, "nowhere\\wb: " + missing_path + "\n");

  process_result set = euls.run({source, "action=dump", "-all", "file=nowhere\\out"});
  EXPECT_EQ(set.status, 1) << set.out;
  EXPECT_EQ(text_after(set.out, "\nDumping Worksheet\n\n"),
            "The output folder nowhere\\out could not be made: " + missing_path +
                "\nThe folder was not written: no workbook was dumped\n");

  process_result done = euls.run({source, "action=dump", "-all", "file=backup"});
  EXPECT_EQ(done.status, 0) << done.out;
  EXPECT_NE(done.out.find("Dumped Sales of SCOTT: 12 bytes to SCOTT\\Sales.dis\n"),
            std::string::npos)
      << done.out;
}

}  // namespace
}  // namespace eulcp::testing
