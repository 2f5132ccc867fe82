// A journal beside an embedded EUL on Windows: the owner's own is left to SQLite, a link in its
// place is refused before the EUL is opened.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace eulcp::testing {
namespace {

std::vector<std::string> list_args() {
  return {"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"), "action=list"};
}

// Made by the account that made the EUL: an empty journal, which SQLite takes for none.
TEST(JournalOwner, TheOwnersOwnJournalIsLeftToSqlite) {
  eul_pair euls(eul_version::v4);
  euls.source().add_user(1, "SCOTT");
  euls.source().add_v4_document(10, "Sales", 1, "the document");
  for (const char* suffix : {"-journal", "-wal"}) {
    SCOPED_TRACE(suffix);
    write_file(euls / (std::string("src.db") + suffix), "");
    process_result r = euls.run(list_args());
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Sales"), std::string::npos) << r.out;
    std::filesystem::remove(euls / (std::string("src.db") + suffix));
  }
}

TEST(JournalOwner, ALinkInTheJournalsPlaceIsRefused) {
  eul_pair euls(eul_version::v4);
  euls.source().add_user(1, "SCOTT");
  write_file(euls / "elsewhere", "");
  std::filesystem::path journal = euls / "src.db-journal";
  CreateSymbolicLinkW(journal.c_str(), (euls / "elsewhere").c_str(),
                      SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  DWORD attributes = GetFileAttributesW(journal.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    GTEST_SKIP() << "no symbolic link can be made here"
                 << (wine_version().empty() ? "" : " (Wine makes none)");

  process_result r = euls.run(list_args());
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("src.db-journal does not belong to the EUL's owner\n"), std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace eulcp::testing
