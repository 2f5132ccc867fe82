// action=both -all as a process: a selection of workbooks copied from EUL to EUL in one run and
// one transaction.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

using rows = std::vector<std::vector<std::string>>;

constexpr std::string_view loading = "\nLoading Worksheet\n\n";
const std::string to_blake = "\nConnected to EUL for UPLOAD as user: blake\n\n";
constexpr const char* documents_sql =
    "select DOC_ID, DOC_NAME, DOC_EU_ID, DOC_LENGTH, DOC_BATCH, DOC_CREATED_BY from "
    "EUL4_DOCUMENTS order by DOC_ID";
const std::string rolled_back = "The run was rolled back: no workbook was copied\n";

// In the source: SCOTT's Sales and Budget, KING's Kings, each with bytes of its own; the target
// knows scott (so spelt) and KING under ids of its own.
struct set_euls {
  set_euls() {
    eul_file& s = euls.source();
    s.add_user(1, "SCOTT");
    s.add_user(2, "KING");
    s.add_v4_document(10, "Sales", 1, every_byte_value(4097));
    s.add_v4_document(11, "Budget", 1, "budget");
    s.add_v4_document(12, "Kings", 2, "king's own");
    s.exec("update EUL4_DOCUMENTS set DOC_BATCH = DOC_ID - 9, DOC_CREATED_BY = 'ME'");
    euls.target().add_user(7, "scott");
    euls.target().add_user(8, "KING");
    // Not the source's: the copies' ids must come from it.
    euls.target().exec("update EUL_SEQUENCES set NEXT_VALUE = 3000");
  }

  process_result both(const std::vector<std::string>& extra) {
    std::vector<std::string> args{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                  "touser=" + sqlite_connect_text("blake", "pw", "dst.db"),
                                  "action=both", "-all"};
    args.insert(args.end(), extra.begin(), extra.end());
    return euls.run(args);
  }

  std::string copy_of(int doc_id) {
    return euls.target().blob("select DOC_DOCUMENT from EUL4_DOCUMENTS where DOC_ID = " +
                              std::to_string(doc_id));
  }

  eul_pair euls{eul_version::v4};
};

class set_both : public ::testing::Test, public set_euls {};

// Each copy's owner is shown as the target spells it.
TEST_F(set_both, CopiesTheListsWorkbooksInItsOrderToTheirOwnersNamesakes) {
  process_result r = both({});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading),
            to_blake +
                "Copied Kings of KING to Kings_NEW of KING: 10 bytes\n"
                "Copied Budget of SCOTT to Budget_NEW of scott: 6 bytes\n"
                "Copied Sales of SCOTT to Sales_NEW of scott: 4097 bytes\n"
                "3 workbooks copied\n");
  EXPECT_EQ(r.err, "");
  // The ids come from the target's sequence, taken at once; the columns as a single load has them.
  EXPECT_EQ(euls.target().rows(documents_sql),
            (rows{{"3000", "Kings_NEW", "8", "10", "3", "ME"},
                  {"3001", "Budget_NEW", "7", "6", "2", "ME"},
                  {"3002", "Sales_NEW", "7", "4097", "1", "ME"}}));
  EXPECT_EQ(euls.target().scalar("select NEXT_VALUE from EUL_SEQUENCES"), "3003");
  EXPECT_EQ(euls.source().scalar("select NEXT_VALUE from EUL_SEQUENCES"), "1000");
  EXPECT_TRUE(copy_of(3002) == every_byte_value(4097));
  EXPECT_EQ(copy_of(3000), "king's own");
}

TEST_F(set_both, TheListsFiltersChooseTheSet) {
  process_result r = both({"fromschema=scott", "workbook=UDG", "toschema=KING", "-verify"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading), to_blake +
                                            "Verified 6 bytes of Budget_NEW\n"
                                            "Copied Budget of SCOTT to Budget_NEW of KING: 6 "
                                            "bytes\n"
                                            "1 workbook copied\n");
  EXPECT_EQ(euls.target().rows("select DOC_NAME, DOC_EU_ID from EUL4_DOCUMENTS"),
            (rows{{"Budget_NEW", "8"}}));
}

TEST_F(set_both, IntoTheSourceEulItselfWithoutTouser) {
  process_result r = euls.run({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                               "action=both", "-all", "fromschema=KING"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading),
            "Copied Kings of KING to Kings_NEW of KING: 10 bytes\n1 workbook copied\n");
  EXPECT_EQ(euls.source().scalar("select DOC_EU_ID from EUL4_DOCUMENTS where DOC_ID = 1000"), "2");
  EXPECT_EQ(euls.source().scalar("select NEXT_VALUE from EUL_SEQUENCES"), "1001");
}

TEST_F(set_both, AnEmptySetChangesNothing) {
  std::string before = euls.target().dump_all();
  process_result r = both({"workbook=nothing like it"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, loading), "Workbook not found!\n");
  EXPECT_EQ(euls.target().dump_all(), before);
}

// toschema= names the target's user in any letter case; the copies show it as the target spells
// it.
TEST_F(set_both, ACopysOwnerIsShownAsTheTargetSpellsIt) {
  struct spelling {
    std::string toschema;
    std::string shown;
  };
  for (const spelling& c :
       {spelling{"king", "Copied Kings of KING to Kings_NEW of KING: 10 bytes\n"},
        spelling{"SCOTT", "Copied Kings of KING to Kings_NEW of scott: 10 bytes\n"}}) {
    SCOPED_TRACE(c.toschema);
    set_euls fresh;
    process_result r = fresh.both({"workbook=Kings", "toschema=" + c.toschema});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(text_after(r.out, loading), to_blake + c.shown + "1 workbook copied\n");
  }
}

// Every refusal that the set's names and owners give comes before any change and any id.
TEST_F(set_both, RefusalsBeforeAnyChange) {
  struct refusal {
    const char* what;
    std::vector<std::string> extra;
    std::string setup;  // on the source
    std::string says;
  };
  const std::string long_name(252, 'n');
  for (const refusal& c : {
           refusal{"every owner missing in the target is named once",
                   {},
                   "insert into EUL4_EUL_USERS values (3, 'ADAMS', 0, 0, null, null, 0);"
                   "insert into EUL4_EUL_USERS values (4, 'FORD', 0, 0, null, null, 0);"
                   "insert into EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_EU_ID, DOC_LENGTH, "
                   "DOC_DOCUMENT) values (13, 'A1', 3, 1, x'41'), (14, 'A2', 3, 1, x'41'), "
                   "(15, 'F1', 4, 1, x'41')",
                   to_blake +
                       "Owner ADAMS not found in the target EUL\n"
                       "Owner FORD not found in the target EUL\n" +
                       rolled_back},
           refusal{"a workbook without owner",
                   {},
                   "insert into EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_EU_ID, DOC_LENGTH, "
                   "DOC_DOCUMENT) values (13, 'Orphan', 99, 1, x'41')",
                   "Workbook Orphan has no owner: give toschema=\n" + to_blake + rolled_back},
           refusal{"every workbook without owner and every missing owner, in one run",
                   {},
                   "insert into EUL4_EUL_USERS values (3, 'ADAMS', 0, 0, null, null, 0);"
                   "insert into EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_EU_ID, DOC_LENGTH, "
                   "DOC_DOCUMENT) values (13, 'Orphan', 99, 1, x'41'), (14, 'A1', 3, 1, x'41'), "
                   "(15, 'Stray', 98, 1, x'41')",
                   "Workbook Orphan has no owner: give toschema=\n"
                   "Workbook Stray has no owner: give toschema=\n" +
                       to_blake + "Owner ADAMS not found in the target EUL\n" + rolled_back},
           refusal{"a name too long for _NEW",
                   {},
                   ("insert into EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_EU_ID, DOC_LENGTH, "
                    "DOC_DOCUMENT) values (13, '" +
                    long_name + "', 1, 1, x'41')"),
                   "Workbook name " + long_name + " is too long to add _NEW\n" + rolled_back},
           refusal{"-keepshares and two copies of one name for one owner",
                   {"-replace", "-keepshares", "toschema=KING"},
                   "insert into EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_EU_ID, DOC_LENGTH, "
                   "DOC_DOCUMENT) values (13, 'Sales', 2, 1, x'41')",
                   to_blake +
                       "Workbooks named Sales are more than one in the set: -keepshares cannot "
                       "tell which keeps the shares\n" +
                       rolled_back},
           refusal{"toschema= that the target lacks",
                   {"toschema=NOBODY"},
                   "",
                   to_blake + "Owner NOBODY not found in the target EUL\n" + rolled_back},
       }) {
    SCOPED_TRACE(c.what);
    set_euls fresh;
    if (!c.setup.empty()) fresh.euls.source().exec(c.setup);
    std::string target_before = fresh.euls.target().dump_all();
    std::string target_rows_before = dump_all_but_sequences(fresh.euls.target());
    std::string source_before = fresh.euls.source().dump_all();
    process_result r = fresh.both(c.extra);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(text_after(r.out, loading), c.says);
    EXPECT_EQ(fresh.euls.source().dump_all(), source_before);
    // Refused on the names alone, the set took no ids either; refused in the target, it had.
    if (c.says.starts_with(to_blake) && c.says.find("no owner") == std::string::npos) {
      EXPECT_EQ(dump_all_but_sequences(fresh.euls.target()), target_rows_before);
    } else {
      EXPECT_EQ(fresh.euls.target().dump_all(), target_before);
    }
  }
}

// The copies of a set go in after every workbook they replace is gone: two copies of one name
// (from two owners) both stay, and the target's older workbooks of that name go with their shares.
TEST_F(set_both, ReplaceDeletesEveryNamesakeBeforeTheFirstCopy) {
  euls.source().exec(
      "insert into EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_EU_ID, DOC_LENGTH, DOC_DOCUMENT) values "
      "(13, 'Sales', 2, 1, x'41')");
  eul_file& t = euls.target();
  t.add_v4_document(20, "Sales", 7, "old sales");
  t.add_v4_document(21, "Sales", 8, "old king sales");
  t.add_v4_document(22, "Other", 8, "stays");
  t.exec(
      "insert into EUL4_ACCESS_PRIVS (AP_ID, AP_EU_ID, GD_DOC_ID) values (1, 7, 20), (2, 8, 22)");
  process_result r = both({"workbook=sales", "-replace"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading), to_blake +
                                            "Copied Sales of KING to Sales of KING: 1 bytes\n"
                                            "Copied Sales of SCOTT to Sales of scott: 4097 bytes\n"
                                            "2 workbooks copied\n");
  EXPECT_EQ(t.rows("select DOC_ID, DOC_NAME, DOC_EU_ID from EUL4_DOCUMENTS order by DOC_ID"),
            (rows{{"22", "Other", "8"}, {"3000", "Sales", "8"}, {"3001", "Sales", "7"}}));
  EXPECT_EQ(t.rows("select AP_ID, GD_DOC_ID from EUL4_ACCESS_PRIVS"), (rows{{"2", "22"}}));
}

// A refusal in the middle of the set, of any copy's insert, takes every earlier copy back too.
TEST_F(set_both, AFailureHalfWayRollsTheWholeSetBack) {
  eul_file& t = euls.target();
  t.add_v4_document(20, "Sales", 7, "old sales");
  t.exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON EUL4_DOCUMENTS WHEN NEW.DOC_ID = 3002 "
      "BEGIN SELECT RAISE(ABORT, 'the third is refused'); END");
  std::string before = dump_all_but_sequences(t);
  process_result r = both({"-replace", "-verify"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, loading), to_blake +
                                            "Verified 10 bytes of Kings\n"
                                            "Copied Kings of KING to Kings of KING: 10 bytes\n"
                                            "Verified 6 bytes of Budget\n"
                                            "Copied Budget of SCOTT to Budget of scott: 6 bytes\n" +
                                            oracle_report("the third is refused") +
                                            "In workbook Sales of SCOTT\n" + rolled_back);
  EXPECT_EQ(dump_all_but_sequences(t), before);
}

TEST_F(set_both, AVersion3SourceIntoAVersion4Target) {
  eul_pair v3{eul_version::v3};
  v3.source().add_v3_document("Plan", "SCOTT", every_byte_value(300));
  v3.source().add_v3_document("Costs", "KING", "costs");
  v3.target().add_user(7, "SCOTT");
  v3.target().add_user(8, "KING");
  v3.target().exec("update EUL_SEQUENCES set NEXT_VALUE = 3000");
  process_result r = v3.run({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                             "touser=" + sqlite_connect_text("blake", "pw", "dst.db"),
                             "action=both", "-all", "-v3", "-verify"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading), to_blake +
                                            "Verified 5 bytes of Costs_NEW\n"
                                            "Copied Costs of KING to Costs_NEW of KING: 5 bytes\n"
                                            "Verified 300 bytes of Plan_NEW\n"
                                            "Copied Plan of SCOTT to Plan_NEW of SCOTT: 300 bytes\n"
                                            "2 workbooks copied\n");
  EXPECT_EQ(v3.target().rows("select DOC_ID, DOC_NAME, DOC_EU_ID, DOC_CONTENT_TYPE from "
                             "EUL4_DOCUMENTS order by DOC_ID"),
            (rows{{"3000", "Costs_NEW", "8", "application/vnd.oracle-disco.wb"},
                  {"3001", "Plan_NEW", "7", "application/vnd.oracle-disco.wb"}}));
  EXPECT_TRUE(v3.target().blob("select DOC_DOCUMENT from EUL4_DOCUMENTS where DOC_ID = 3001") ==
              every_byte_value(300));
  // The version 3 source's own sequence is left alone.
  EXPECT_EQ(v3.source().scalar("select NEXT_VALUE from EUL_SEQUENCES"), "500");
}

}  // namespace
}  // namespace eulcp::testing
