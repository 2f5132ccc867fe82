// The workbook file on Windows, where a program holding a file open can keep it from being
// replaced.
#include <windows.h>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace eulcp::testing
