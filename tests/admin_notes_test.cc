// What the README and the manual page tell administrators about embedded EULs, run as they say
// it: the owner that an EUL made from schema/ needs, the letter case of ASCII letters only, and
// the second _NEW copy of a repeated load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

const std::string from_scott = "fromuser=" + sqlite_connect_text("scott", "pw", "src.db");
const std::string to_blake = "touser=" + sqlite_connect_text("blake", "pw", "dst.db");

TEST(AdminNotes, TheOwnerLineLetsAnEulFromSchemaTakeALoad) {
  eul_pair euls(eul_version::v4);
  euls.source().add_user(1, "SCOTT");
  euls.source().add_v4_document(10, "Sales", 1, "bytes");
  write_file(euls / "wb", "bytes");
  const std::vector<std::string> load{from_scott,       to_blake,  "workbook=Sales",
                                      "toschema=scott", "file=wb", "action=load"};

  process_result r = euls.run(load);
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.ends_with("Owner scott not found in the target EUL\n")) << r.out;

  euls.target().exec("INSERT INTO EUL4_EUL_USERS (EU_ID, EU_USERNAME) VALUES (100, 'SCOTT')");
  r = euls.run(load);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(euls.target().rows("select DOC_NAME, DOC_EU_ID from EUL4_DOCUMENTS"),
            (std::vector<std::vector<std::string>>{{"Sales_NEW", "100"}}));
}

// SQLite's UPPER folds A to Z and no other letter.
TEST(AdminNotes, AnEmbeddedEulIgnoresTheLetterCaseOfAsciiLettersOnly) {
  eul_pair euls(eul_version::v4);
  euls.source().add_user(1, "\u00D6ZT\u00DCRK");                    // ÖZTÜRK
  euls.source().add_v4_document(10, "\u00DCbersicht", 1, "bytes");  // Übersicht
  struct name_case {
    std::string workbook;
    std::string owner;
    bool found;
  };
  const name_case cases[] = {
      {"\u00DCbersicht", "\u00D6ZT\u00DCRK", true},
      {"\u00DCBERSICHT", "\u00D6zt\u00DCrk", true},
      {"\u00FCbersicht", "\u00D6ZT\u00DCRK", false},  // übersicht
      {"\u00DCbersicht", "\u00F6ZT\u00FCRK", false},  // öZTüRK
  };
  for (const name_case& c : cases) {
    SCOPED_TRACE(c.workbook + " of " + c.owner);
    process_result dump =
        euls.run({"fromuser=" + sqlite_connect_text("x", "pw", "src.db"), "fromschema=" + c.owner,
                  "workbook=" + c.workbook, "toschema=x", "file=wb", "action=dump"});
    EXPECT_EQ(dump.status, c.found ? 0 : 1) << dump.out;
    EXPECT_EQ(dump.out.ends_with("Workbook not found!\n"), !c.found) << dump.out;
    process_result list =
        euls.run({from_scott, "action=list", "workbook=" + c.workbook, "fromschema=" + c.owner});
    EXPECT_EQ(list.status, 0) << list.out;
    EXPECT_TRUE(list.out.ends_with(c.found ? "\n1 workbook\n" : "\n0 workbooks\n")) << list.out;
  }
}

TEST(AdminNotes, ASecondPlainLoadAddsASecondCopyOfTheSameName) {
  eul_pair euls(eul_version::v4);
  euls.source().add_user(1, "SCOTT");
  euls.source().add_v4_document(10, "Sales", 1, "bytes");
  write_file(euls / "wb", "bytes");
  for (int run = 0; run < 2; ++run) {
    process_result r =
        euls.run({from_scott, "workbook=Sales", "toschema=scott", "file=wb", "action=load"});
    EXPECT_EQ(r.status, 0) << r.out;
  }
  EXPECT_EQ(euls.source().rows("select DOC_ID, DOC_NAME from EUL4_DOCUMENTS order by DOC_ID"),
            (std::vector<std::vector<std::string>>{
                {"10", "Sales"}, {"1000", "Sales_NEW"}, {"1001", "Sales_NEW"}}));

  // The two are more than a dump of that name can tell apart.
  process_result dump =
      euls.run({from_scott, "workbook=Sales_NEW", "toschema=scott", "file=copy.wb", "action=dump"});
  EXPECT_EQ(dump.status, 1);
  EXPECT_TRUE(dump.out.ends_with(
      oracle_report("ORA-01422: exact fetch returns more than requested number of rows")))
      << dump.out;
}

}  // namespace
}  // namespace eulcp::testing
