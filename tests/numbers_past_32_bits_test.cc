// Ids, EU_IDs, AP_IDs and lengths are NUMBER(10) columns, which pass 2^31: a sequence at
// 3,000,000,000 and owners and workbooks past it copy, list and carry their shares on both
// engines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/sql_shape.h"
#include "db/statement_catalogue.h"
#include "oracle_standin.h"
#include "test_support.h"

namespace eulcp::testing {
namespace {

// Every number in the tests is this base plus a small offset, so a value in a result names its
// row: 3000000011 is the target's SCOTT. The base lies above 2,147,483,647, the largest signed
// 32-bit value, but below 2^32, so it catches signed 32-bit storage and not unsigned.
constexpr std::int64_t past = 3'000'000'000;

// SCOTT (EU_ID past 2^31) holds Sales (DOC_ID past it) in the source; the target's sequence and
// its BLAKE are past it too, and a share of Sales goes to BLAKE.
struct large_numbers : ::testing::Test {
  eul_pair euls{eul_version::v4};

  // Source rows take offsets 1 to 4 and target users 11 and 12, so an id carried over without
  // being mapped shows as a mismatch: SCOTT is 3000000001 in the source but 3000000011 in the
  // target.
  large_numbers() {
    euls.source().add_user(past + 1, "SCOTT");
    euls.source().add_user(past + 2, "BLAKE");
    euls.source().add_v4_document(past + 3, "Sales", past + 1, "the document");
    euls.source().run(
        "insert into EUL4_ACCESS_PRIVS (AP_ID, AP_TYPE, AP_EU_ID, GD_DOC_ID, AP_PRIV_LEVEL) "
        "values (?1, 'GD', ?2, ?3, 1)",
        {integer(past + 4), integer(past + 2), integer(past + 3)});
    euls.target().add_user(past + 11, "SCOTT");
    euls.target().add_user(past + 12, "BLAKE");
    // The first id drawn is the base itself, which is why the tests expect the copied workbook as
    // 3000000000.
    euls.target().run("update EUL_SEQUENCES set NEXT_VALUE = ?1", {integer(past)});
  }
  // Holds what both copying tests share; the caller's extra arguments choose one workbook or the
  // whole set.
  std::vector<std::string> both(std::vector<std::string> extra) {
    std::vector<std::string> args{"fromuser=" + euls.source().connect_text("scott"),
                                  "touser=" + euls.target().connect_text("blake"), "action=both",
                                  "file=wb"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
};

TEST_F(large_numbers, ASingleCopyTakesItsIdAndOwnerPast32Bits) {
  process_result r = euls.run(both({"workbook=Sales", "toschema=SCOTT", "-verify"}));
  ASSERT_EQ(r.status, 0) << r.out;
  // The owner is the target's SCOTT, named by toschema, although the target connection is BLAKE's.
  // The length 12 is that of "the document".
  EXPECT_EQ(euls.target().rows("select DOC_ID, DOC_EU_ID, DOC_LENGTH from EUL4_DOCUMENTS"),
            (std::vector<std::vector<std::string>>{{"3000000000", "3000000011", "12"}}));
}

TEST_F(large_numbers, ASetCarriesItsIdsOwnersAndSharesPast32Bits) {
  process_result r = euls.run(both({"-all", "-copyshares"}));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(euls.target().rows("select DOC_ID, DOC_EU_ID from EUL4_DOCUMENTS"),
            (std::vector<std::vector<std::string>>{{"3000000000", "3000000011"}}));
  // The share must point at the target's BLAKE and the new workbook id. AP_ID is only compared,
  // with a strict bound because 3000000000 itself went to the workbook; the engine gives a true
  // comparison as 1.
  EXPECT_EQ(euls.target().rows("select AP_EU_ID, GD_DOC_ID, AP_ID > 3000000000 from "
                               "EUL4_ACCESS_PRIVS"),
            (std::vector<std::vector<std::string>>{{"3000000012", "3000000000", "1"}}));
}

TEST_F(large_numbers, AListShowsIdsPast32Bits) {
  process_result r =
      euls.run({"fromuser=" + euls.source().connect_text("scott"), "action=list", "-csv"});
  ASSERT_EQ(r.status, 0) << r.out;
  // A list shows the source's own id, base plus 3.
  EXPECT_NE(r.out.find("3000000003,SCOTT,Sales,12,"), std::string::npos) << r.out;
}

// Through Oracle's client: the sequence's value and the owner's EU_ID come in 8-byte defines
// and go out in 8-byte binds, where 4 bytes would fail with ORA-01455.
TEST(OracleNumbersPast32Bits, ASingleLoadAndASetBindThemWhole) {
  standin_client single(
      "when select DOC_ID\nrow\nint 3000000003\ntext Sales\ntext KEY\nint 5\nint 3\ntext type\n"
      "int 1\ntext ANNA\ntext BERT\nint 9\n"
      "when EUL4_ID_SEQ\nrow\nint 3000000000\nwhen UPPER(EU_USERNAME)\nrow\nint 3000000011\n");
  write_file(single / "wb", "bytes");
  process_result r = single.run({"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
                                 "file=" + utf8(single / "wb"), "action=load"});
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::vector<std::string>> inserts =
      binds_of(single.calls(), statements::insert_document);
  // This must be an ASSERT: the lines below index the first insert, which an empty result would
  // not have.
  ASSERT_EQ(inserts.size(), 1u);
  // Index k holds bind k + 1. Binds 1 and 3 both carry the new id from the sequence, not the
  // 3000000003 that the lookup returned.
  EXPECT_EQ(inserts[0][0], "bind 1 int 3000000000");
  EXPECT_EQ(inserts[0][2], "bind 3 int 3000000000");
  EXPECT_EQ(inserts[0][9], "bind 10 int 3000000011");

  // One script answers for both the source and the target connection, so each rule has to match
  // text that tells its statement apart.
  standin_client set(
      "when from EUL4_DOCUMENTS D left join\n"
      "row\nint 3000000003\ntext SCOTT\ntext Sales\nint 3\nnull\nint 0\n"
      "when connect by level\nrow\nint 3000000000\n"
      "when UPPER(EU_USERNAME)\nrow\nint 3000000011\ntext SCOTT\n"
      "when select DOC_NAME ,DOC_DEVELOPER_KEY\nrow\ntext Sales\nnull\nnull\nint 3\nint 0\nnull\n"
      "int 0\nnull\nnull\nnull\nnull\nint 0\n"
      "when select DOC_DOCUMENT\nrow\nbytes 3\n");
  r = set.run({"fromuser=scott/tiger@orcl", "touser=eul4/secret@target", "action=both", "-all"});
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> log = set.calls();
  // Comparing the whole list also proves that the row is read once, by the source id from the
  // listing.
  EXPECT_EQ(binds_of(log, statements::v4_set_row),
            (std::vector<std::vector<std::string>>{{"bind 1 int 3000000003"}}));
  inserts = binds_of(log, statements::insert_set_document);
  ASSERT_EQ(inserts.size(), 1u);
  // The insert switches to the sequence's id and the owner found in the target.
  EXPECT_EQ(inserts[0][0], "bind 1 int 3000000000");
  EXPECT_EQ(inserts[0][9], "bind 10 int 3000000011");
}

}  // namespace
}  // namespace eulcp::testing
