// A load that fails part of the way leaves both EULs exactly as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

// Runs the load as a process against a pair of small databases, makes it fail in various ways, and
// compares dumps taken before and after. The LoadFault fixture fills both databases; a test sets
// up its obstacle, then calls remember(), load() and expect_unchanged() in that order. A row added
// after remember() would count as a change made by the load. The expected output also shows how
// far a run got: the source workbook is looked up first, then the target is connected, then the
// owner is checked.
constexpr std::string_view loading = "\nLoading Worksheet\n\n";
// The 5 is the length of the text written into wb by SetUp and by the version 3 test, so the two
// change together.
const std::string inserting = "Inserting discoverer worksheet of 5 bytes\n";
const std::string to_blake = "\nConnected to EUL for UPLOAD as user: blake\n\n";

// SCOTT's Sales in the source; in the target two workbooks named Sales (which -replace would
// take) and one named SALES, each with an access privilege.
class LoadFault : public ::testing::Test {
 protected:
  void SetUp() override {
    euls.source().add_user(1, "SCOTT");
    euls.source().add_user(2, "ADAMS");
    euls.source().add_v4_document(10, "Sales", 1, "stored bytes");
    euls.target().add_user(7, "BLAKE");
    euls.target().add_user(8, "KING");
    euls.target().add_v4_document(20, "Sales", 7, "blake sales");
    euls.target().add_v4_document(21, "Sales", 8, "king sales");
    euls.target().add_v4_document(22, "SALES", 7, "blake upper sales");
    // A privilege takes the id of its workbook plus 80: workbooks 20, 21 and 22 have 100, 101 and
    // 102.
    for (int doc_id : {20, 21, 22})
      euls.target().run("insert into EUL4_ACCESS_PRIVS (AP_ID, GD_DOC_ID) values (?1, ?2)",
                        {integer(doc_id + 80), integer(doc_id)});
    write_file(euls / "wb", "bytes");
  }

  void remember() {
    source_before = euls.source().dump_all();
    target_before = euls.target().dump_all();
    target_rows_before = dump_all_but_sequences(euls.target());
  }

  process_result load(const std::vector<std::string>& extra = {},
                      const process_options& options = {}) {
    std::vector<std::string> args{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                  "touser=" + sqlite_connect_text("blake", "pw", "dst.db"),
                                  "workbook=Sales",
                                  "toschema=blake",
                                  "file=wb",
                                  "action=load"};
    // Extra arguments go last because some tests repeat touser=, toschema= or workbook= to
    // override the value above, and the later one counts.
    args.insert(args.end(), extra.begin(), extra.end());
    return euls.run(args, options);
  }

  // Nothing moved, the target's sequence neither: the id of a load rolled back is not spent. A
  // load refused after it took its id, with nothing to roll back, has spent it.
  void expect_unchanged(bool id_spent = false) {
    EXPECT_EQ(euls.source().dump_all(), source_before);
    if (id_spent) {
      EXPECT_EQ(dump_all_but_sequences(euls.target()), target_rows_before);
      // The sequence starts at 1000 and a load takes one id, which leaves 1001. It needs its own
      // check because the dump compared above leaves the sequence out.
      EXPECT_EQ(euls.target().scalar("select NEXT_VALUE from EUL_SEQUENCES"), "1001");
    } else {
      EXPECT_EQ(euls.target().dump_all(), target_before);
    }
  }

  eul_pair euls{eul_version::v4};
  std::string source_before;
  std::string target_before;
  std::string target_rows_before;
};

// LoadFault is already a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base. True means the load runs with -replace.
class LoadRefusedInsert : public LoadFault, public ::testing::WithParamInterface<bool> {};

TEST_P(LoadRefusedInsert, KeepsEveryWorkbookItWouldHaveReplaced) {
  // RAISE(ABORT) fails the insert with this text. The trigger has to come after SetUp, whose own
  // three workbooks it would refuse as well.
  euls.target().exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON EUL4_DOCUMENTS "
      "BEGIN SELECT RAISE(ABORT, 'new workbooks are refused'); END");
  remember();
  process_result r =
      load(GetParam() ? std::vector<std::string>{"-replace"} : std::vector<std::string>{});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, loading),
            inserting + to_blake + oracle_report("new workbooks are refused"));
  expect_unchanged();
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutReplace, LoadRefusedInsert, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Replace" : "New"; });

// The embedded engine waits a while for the lock before it gives up.
TEST_F(LoadFault, TargetLockedByAnotherConnection) {
  remember();
  // BEGIN IMMEDIATE takes SQLite's write lock at once without changing a row, so the ROLLBACK
  // below only gives the lock back.
  euls.target().exec("BEGIN IMMEDIATE");
  process_options short_waits;
  short_waits.short_waits = true;
  process_result r = load({"-replace"}, short_waits);
  euls.target().exec("ROLLBACK");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, loading), inserting + to_blake + oracle_report("database is locked"));
  expect_unchanged();
}

// Going on would run the deletes of -replace on the source session.
TEST_F(LoadFault, MissingTargetEndsTheRun) {
  remember();
  process_result r = load({"touser=" + sqlite_connect_text("blake", "pw", "gone.db"), "-replace"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, loading),
            inserting + oracle_report("unable to open database file: gone.db"));
  // SQLite can create a missing database file when it opens one, so the test also checks that none
  // was left behind.
  EXPECT_FALSE(std::filesystem::exists(euls / "gone.db"));
  expect_unchanged();
}

TEST_F(LoadFault, SourceNameMatchingTwoWorkbooks) {
  // The source lookup ignores case, so workbook=Sales matches both row 10 and this SALES of
  // another owner. It fails before the target is connected, hence no connection line below.
  euls.source().add_v4_document(11, "SALES", 2, "adams upper sales");
  remember();
  process_result r = load({"-replace"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, loading),
            inserting +
                oracle_report("ORA-01422: exact fetch returns more than requested number of rows"));
  expect_unchanged();
}

TEST_F(LoadFault, OwnerMissingFromTheTarget) {
  remember();
  process_result r = load({"toschema=nobody", "-replace"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, loading),
            inserting + to_blake + "Owner nobody not found in the target EUL\n");
  // The owner is looked up after the id was taken, so the sequence has moved although no row has.
  expect_unchanged(true);
}

TEST_F(LoadFault, WorkbookMissingFromTheSource) {
  remember();
  process_result r = load({"workbook=Budget", "-replace"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, loading),
            inserting + "Workbook Budget not found in the source EUL\n");
  expect_unchanged();
}

// In a version 3 EUL the owner is part of the match.
TEST(LoadVersion3Fault, OtherOwnersWorkbookIsNotFound) {
  // The one stored Sales belongs to SCOTT, while the run signs in as adams; the owner to match
  // comes from fromuser=, not from toschema=.
  eul_pair euls(eul_version::v3);
  euls.source().add_v3_document("Sales", "SCOTT", "stored bytes");
  euls.target().add_user(7, "BLAKE");
  write_file(euls / "wb", "bytes");
  std::string source_before = euls.source().dump_all();
  std::string target_before = euls.target().dump_all();

  process_result r =
      euls.run({"fromuser=" + sqlite_connect_text("adams", "pw", "src.db"),
                "touser=" + sqlite_connect_text("blake", "pw", "dst.db"), "workbook=Sales",
                "toschema=blake", "file=wb", "action=load", "-v3"});

  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, loading), inserting + "Workbook Sales not found in the source EUL\n");
  EXPECT_EQ(euls.source().dump_all(), source_before);
  EXPECT_EQ(euls.target().dump_all(), target_before);
}

}  // namespace
}  // namespace eulcp::testing
