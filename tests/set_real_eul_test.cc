// Sets against EULs as real ones are: owners that share workbook names, inserts that a trigger
// drops, workbooks without a document or too large for one, a users table that repeats an id.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

using rows = std::vector<std::vector<std::string>>;

constexpr std::string_view loading = "\nLoading Worksheet\n\n";
const std::string to_blake = "\nConnected to EUL for UPLOAD as user: blake\n\n";
const std::string rolled_back = "The run was rolled back: no workbook was copied\n";

// SCOTT and FINANCE each hold a Budget, in the source and in the target; the target's FINANCE
// Budget is shared with SALES_ROLE, its SCOTT Budget with ANALYST.
struct two_owners {
  two_owners() {
    eul_file& s = euls.source();
    s.add_user(1, "SCOTT");
    s.add_user(2, "FINANCE");
    s.add_v4_document(10, "Budget", 1, "scott's new budget");
    s.add_v4_document(11, "Budget", 2, "finance's new budget");
    eul_file& t = euls.target();
    t.add_user(7, "SCOTT");
    t.add_user(8, "FINANCE");
    t.add_user(9, "SALES_ROLE");
    t.add_user(6, "ANALYST");
    t.add_v4_document(20, "Budget", 7, "scott's old budget");
    t.add_v4_document(21, "Budget", 8, "finance's old budget");
    t.exec(
        "insert into EUL4_ACCESS_PRIVS (AP_ID, AP_EU_ID, GD_DOC_ID) values (1, 9, 21), (2, 6, 20)");
    t.exec("update EUL_SEQUENCES set NEXT_VALUE = 3000");
  }

  process_result both(const std::vector<std::string>& extra) {
    std::vector<std::string> args{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                  "touser=" + sqlite_connect_text("blake", "pw", "dst.db"),
                                  "action=both", "-all"};
    args.insert(args.end(), extra.begin(), extra.end());
    return euls.run(args);
  }

  eul_pair euls{eul_version::v4};
};

// Restored owner by owner, a set replaces its owner's workbook of that name and leaves another
// owner's, with its shares, where it was.
TEST(SetReplace, TouchesOnlyTheCopysOwnerWorkbooks) {
  struct restore {
    const char* what;
    std::vector<std::string> extra;
    rows documents;  // DOC_ID, DOC_EU_ID
    rows shares;     // AP_ID, GD_DOC_ID
  };
  for (const restore& c : {
           restore{"-replace",
                   {"fromschema=SCOTT", "-replace"},
                   {{"21", "8"}, {"3000", "7"}},
                   {{"1", "21"}}},
           restore{"-replace -keepshares",
                   {"fromschema=SCOTT", "-replace", "-keepshares"},
                   {{"21", "8"}, {"3000", "7"}},
                   {{"1", "21"}, {"2", "3000"}}},
           // Both owners at once: each copy takes over its own owner's shares.
           restore{"every owner, -keepshares",
                   {"-replace", "-keepshares"},
                   {{"3000", "8"}, {"3001", "7"}},
                   {{"1", "3000"}, {"2", "3001"}}},
       }) {
    SCOPED_TRACE(c.what);
    two_owners fresh;
    process_result r = fresh.both(c.extra);
    EXPECT_EQ(r.status, 0) << r.out;
    eul_file& t = fresh.euls.target();
    EXPECT_EQ(t.rows("select DOC_ID, DOC_EU_ID from EUL4_DOCUMENTS order by DOC_ID"), c.documents);
    EXPECT_EQ(t.rows("select AP_ID, GD_DOC_ID from EUL4_ACCESS_PRIVS order by AP_ID"), c.shares);
    if (c.documents.front()[0] == "21") {
      EXPECT_EQ(t.blob("select DOC_DOCUMENT from EUL4_DOCUMENTS where DOC_ID = 21"),
                "finance's old budget");
    }
  }
}

// The same restore from a folder, one owner per run: every workbook of every owner is there
// once, and each share on its own owner's workbook.
TEST(SetReplace, AFolderRestoredOwnerByOwner) {
  two_owners f;
  eul_file& t = f.euls.target();
  std::string source = "fromuser=" + sqlite_connect_text("scott", "pw", "src.db");
  process_result d = f.euls.run({source, "action=dump", "-all", "file=backup"});
  ASSERT_EQ(d.status, 0) << d.out;
  for (const char* owner : {"SCOTT", "FINANCE"}) {
    process_result r = f.euls.run({source, "touser=" + sqlite_connect_text("t", "pw", "dst.db"),
                                   "action=load", "-all", "file=backup",
                                   std::string("fromschema=") + owner, "-replace", "-keepshares"});
    EXPECT_EQ(r.status, 0) << r.out;
  }
  EXPECT_EQ(t.scalar("select count(*) from EUL4_DOCUMENTS"), "2");
  EXPECT_EQ(t.blob("select DOC_DOCUMENT from EUL4_DOCUMENTS where DOC_EU_ID = 7"),
            "scott's new budget");
  EXPECT_EQ(t.blob("select DOC_DOCUMENT from EUL4_DOCUMENTS where DOC_EU_ID = 8"),
            "finance's new budget");
  EXPECT_EQ(t.rows("select P.AP_EU_ID, D.DOC_EU_ID from EUL4_ACCESS_PRIVS P join EUL4_DOCUMENTS D "
                   "on D.DOC_ID = P.GD_DOC_ID order by P.AP_ID"),
            (rows{{"9", "8"}, {"6", "7"}}));
}

// An insert that a trigger drops without an error is no copy: the copy, or the whole set, goes
// back, and what it was to replace stays.
TEST(DroppedInsert, IsReportedAndRollsBack) {
  struct run_case {
    const char* what;
    std::vector<std::string> args;
    std::string says;
    bool one_budget = false;  // in the source: a single copy finds its workbook by name alone
  };
  const std::string source = "fromuser=" + sqlite_connect_text("scott", "pw", "src.db");
  const std::string target = "touser=" + sqlite_connect_text("blake", "pw", "dst.db");
  const std::string in_budget = "In workbook Budget of FINANCE\n";
  for (const run_case& c : {
           run_case{"a single copy",
                    {source, target, "action=both", "workbook=Budget", "fromschema=FINANCE",
                     "toschema=FINANCE", "file=wb", "-replace"},
                    "Inserting discoverer worksheet of 20 bytes\n" + to_blake +
                        "The workbook Budget was not inserted\n",
                    true},
           run_case{"a set",
                    {source, target, "action=both", "-all", "-replace"},
                    to_blake + "The workbook Budget was not inserted\n" + in_budget + rolled_back},
           run_case{"a set keeping the shares",
                    {source, target, "action=both", "-all", "-replace", "-keepshares"},
                    to_blake + "The workbook Budget was not inserted\n" + in_budget + rolled_back},
       }) {
    SCOPED_TRACE(c.what);
    two_owners f;
    if (c.one_budget) f.euls.source().exec("delete from EUL4_DOCUMENTS where DOC_ID = 10");
    eul_file& t = f.euls.target();
    t.exec(
        "CREATE TRIGGER drop_it BEFORE INSERT ON EUL4_DOCUMENTS WHEN NEW.DOC_EU_ID = 8 "
        "BEGIN SELECT RAISE(IGNORE); END");
    std::string before = dump_all_but_sequences(t);
    process_result r = f.euls.run(c.args);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(text_after(r.out, loading), c.says);
    EXPECT_EQ(dump_all_but_sequences(t), before);
  }
}

// SCOTT's Sales, Empty (no bytes) and Null (no document at all); the target has an Empty of its
// own, which a skipped Empty must not replace.
struct without_documents {
  without_documents() {
    eul_file& s = euls.source();
    s.add_user(1, "SCOTT");
    s.add_v4_document(10, "Sales", 1, "sales");
    s.add_v4_document(11, "Empty", 1, "");
    s.exec(
        "insert into EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_EU_ID, DOC_LENGTH, DOC_DOCUMENT) "
        "values (12, 'Null', 1, 7, null)");
    euls.target().add_user(7, "SCOTT");
    euls.target().add_v4_document(20, "Empty", 7, "the target's own");
    euls.target().exec("update EUL_SEQUENCES set NEXT_VALUE = 3000");
  }
  eul_pair euls{eul_version::v4};
  std::string source = "fromuser=" + sqlite_connect_text("scott", "pw", "src.db");
  std::string target = "touser=" + sqlite_connect_text("blake", "pw", "dst.db");
};

const std::string skipped =
    "Skipped Empty of SCOTT: the workbook holds no document\n"
    "Skipped Null of SCOTT: the workbook holds no document\n";

TEST(SetWithoutDocuments, ASetPassesOverThem) {
  without_documents w;
  eul_file& t = w.euls.target();
  process_result b = w.euls.run({w.source, w.target, "action=both", "-all", "-replace"});
  EXPECT_EQ(b.status, 0) << b.out;
  EXPECT_EQ(text_after(b.out, loading), to_blake + skipped +
                                            "Copied Sales of SCOTT to Sales of SCOTT: 5 bytes\n" +
                                            "1 workbook copied\n");
  EXPECT_EQ(t.rows("select DOC_ID, DOC_NAME from EUL4_DOCUMENTS order by DOC_ID"),
            (rows{{"20", "Empty"}, {"3000", "Sales"}}));

  process_result d = w.euls.run({w.source, "action=dump", "-all", "file=backup"});
  EXPECT_EQ(d.status, 0) << d.out;
  EXPECT_EQ(text_after(d.out, "\nDumping Worksheet\n\n"),
            skipped + "Dumped Sales of SCOTT: 5 bytes to " + system_path("SCOTT/Sales.dis") +
                "\n1 workbook dumped\n");
  EXPECT_EQ(names_in(w.euls / "backup" / "SCOTT"), std::vector<std::string>{"Sales.dis"});

  // A record of no bytes, as an older folder may hold, is passed over too and takes no id.
  std::string manifest = read_file(w.euls / "backup" / "workbooks.csv");
  manifest +=
      "SCOTT/Empty.dis,SCOTT,Empty,0,"
      "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855,,,,,,,,,,,\r\n";
  write_file(w.euls / "backup" / "workbooks.csv", manifest);
  write_file(w.euls / "backup" / "SCOTT" / "Empty.dis", "");
  std::string sequence = t.scalar("select NEXT_VALUE from EUL_SEQUENCES");
  process_result l =
      w.euls.run({w.source, w.target, "action=load", "-all", "file=backup", "-replace"});
  EXPECT_EQ(l.status, 0) << l.out;
  EXPECT_EQ(text_after(l.out, loading),
            to_blake + "Copied Sales of SCOTT to Sales of SCOTT: 5 bytes\n" +
                "Skipped Empty of SCOTT: the workbook holds no document\n1 workbook copied\n");
  EXPECT_EQ(t.scalar("select NEXT_VALUE from EUL_SEQUENCES"),
            std::to_string(std::stoi(sequence) + 1));
  EXPECT_EQ(t.rows("select DOC_NAME from EUL4_DOCUMENTS order by DOC_ID"),
            (rows{{"Empty"}, {"Sales"}}));
}

// A users table that lists one EU_ID twice shows its workbooks twice; a set holds each once.
TEST(SetMembers, AreDistinctByDocId) {
  eul_pair euls{eul_version::v4};
  eul_file& s = euls.source();
  s.exec(
      "DROP TABLE EUL4_EUL_USERS; CREATE TABLE EUL4_EUL_USERS (EU_ID INTEGER, EU_USERNAME TEXT);"
      "insert into EUL4_EUL_USERS values (1, 'SCOTT'), (1, 'SCOTT_TOO')");
  s.add_v4_document(10, "Sales", 1, "sales");
  s.add_v4_document(11, "Budget", 1, "budget");
  euls.target().add_user(7, "SCOTT");
  std::string source = "fromuser=" + sqlite_connect_text("scott", "pw", "src.db");
  process_result d = euls.run({source, "action=dump", "-all", "file=backup"});
  EXPECT_EQ(d.status, 0) << d.out;
  EXPECT_TRUE(d.out.ends_with("2 workbooks dumped\n")) << d.out;
  std::string manifest = read_file(euls / "backup" / "workbooks.csv");
  EXPECT_EQ(std::count(manifest.begin(), manifest.end(), '\n'), 3) << manifest;
  process_result b = euls.run(
      {source, "touser=" + sqlite_connect_text("t", "pw", "dst.db"), "action=both", "-all"});
  EXPECT_EQ(b.status, 0) << b.out;
  EXPECT_TRUE(b.out.ends_with("2 workbooks copied\n")) << b.out;
  EXPECT_EQ(euls.target().scalar("select count(*) from EUL4_DOCUMENTS"), "2");
}

}  // namespace
}  // namespace eulcp::testing
