// action=dump -all and action=load -all as processes: a set written to a folder with its
// manifests, the folder checked and loaded back in one transaction, and a round trip through two
// EULs that gives the same folder again.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;
using rows = std::vector<std::vector<std::string>>;

constexpr std::string_view dumping = "\nDumping Worksheet\n\n";
constexpr std::string_view loading = "\nLoading Worksheet\n\n";
const std::string to_blake = "\nConnected to EUL for UPLOAD as user: blake\n\n";
const std::string not_written = "The folder was not written: no workbook was dumped\n";
const std::string rolled_back = "The run was rolled back: no workbook was copied\n";
const std::string header =
    "file,owner,name,bytes,sha256,id,developer_key,description,batch,content_type,element_state,"
    "created_by,created_date,updated_by,updated_date,notm\r\n";

// The lines of a CSV text whose records hold no line break.
std::vector<std::string> csv_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// SCOTT's Sales (with every byte value), Budget and "Q1/Q2: plan", KING's Kings; Sales is shared
// with KING and the role ANALYSTS.
struct folder_euls {
  folder_euls() {
    eul_file& s = euls.source();
    s.add_user(1, "SCOTT");
    s.add_user(2, "KING");
    s.exec(
        "insert into EUL4_EUL_USERS (EU_ID, EU_USERNAME, EU_ROLE_FLAG) values (3, 'ANALYSTS', 1)");
    s.add_v4_document(10, "Sales", 1, every_byte_value(4097));
    s.add_v4_document(11, "Budget", 1, "budget");
    s.add_v4_document(12, "Q1/Q2: plan", 1, "plan");
    s.add_v4_document(13, "Kings", 2, "king's own");
    s.exec(
        "update EUL4_DOCUMENTS set DOC_DESCRIPTION = 'about ' || DOC_NAME, DOC_BATCH = DOC_ID - 9, "
        "DOC_CREATED_BY = 'ANNA', DOC_UPDATED_BY = 'BERT', NOTM = 4, "
        "DOC_CONTENT_TYPE = 'application/vnd.oracle-disco.wb', "
        "DOC_CREATED_DATE = '2020-01-02 03:04:05', DOC_UPDATED_DATE = '2021-02-03 04:05:06'");
    s.exec(
        "insert into EUL4_ACCESS_PRIVS (AP_ID, AP_TYPE, AP_EU_ID, GD_DOC_ID, AP_PRIV_LEVEL) values "
        "(50, 'GD', 2, 10, 1), (51, 'GD', 3, 10, 2)");
    euls.target().add_user(7, "SCOTT");
    euls.target().add_user(8, "KING");
    euls.target().exec(
        "insert into EUL4_EUL_USERS (EU_ID, EU_USERNAME, EU_ROLE_FLAG) values (9, 'ANALYSTS', 1)");
  }

  process_result dump(const std::string& eul, const std::string& folder,
                      const std::vector<std::string>& extra = {}) {
    std::vector<std::string> a{"fromuser=" + sqlite_connect_text("scott", "pw", eul), "action=dump",
                               "-all", "file=" + folder};
    a.insert(a.end(), extra.begin(), extra.end());
    return euls.run(a);
  }
  process_result load(const std::string& folder, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> a{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                               "touser=" + sqlite_connect_text("blake", "pw", "dst.db"),
                               "action=load", "-all", "file=" + folder};
    a.insert(a.end(), extra.begin(), extra.end());
    return euls.run(a);
  }

  eul_pair euls{eul_version::v4};
};

class set_folder : public ::testing::Test, public folder_euls {};

TEST_F(set_folder, DumpWritesEveryWorkbookAndBothManifests) {
  process_result r = dump("src.db", "backup");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, dumping),
            "Dumped Kings of KING: 10 bytes to " + system_path("KING/Kings.dis") +
                "\nDumped Budget of SCOTT: 6 bytes to " + system_path("SCOTT/Budget.dis") +
                "\nDumped Q1/Q2: plan of SCOTT: 4 bytes to " +
                system_path("SCOTT/Q1%2FQ2%3A plan.dis") +
                "\nDumped Sales of SCOTT: 4097 bytes to " + system_path("SCOTT/Sales.dis") +
                "\n"
                "4 workbooks dumped\n");
  fs::path folder = euls / "backup";
  EXPECT_TRUE(read_file(folder / "SCOTT" / "Sales.dis") == every_byte_value(4097));
  EXPECT_EQ(read_file(folder / "SCOTT" / "Q1%2FQ2%3A plan.dis"), "plan");
  std::vector<std::string> manifest = csv_lines(read_file(folder / "workbooks.csv"));
  ASSERT_EQ(manifest.size(), 5u);
  EXPECT_EQ(manifest[0] + "\r\n", header);
  // sha256 of "king's own"
  EXPECT_EQ(manifest[1],
            "KING/Kings.dis,KING,Kings,10,"
            "5cb362153d028737b5f5622b96a6df2c8ea74f0c079cc0ebc3f80a03d9285b68,13,KEY13,"
            "about Kings,4,application/vnd.oracle-disco.wb,1,ANNA,2020-01-02 03:04:05,BERT,"
            "2021-02-03 04:05:06,4");
  EXPECT_EQ(read_file(folder / "shares.csv"),
            "file,grantee,ap_type,priv_level\r\nSCOTT/Sales.dis,KING,GD,1\r\n"
            "SCOTT/Sales.dis,ANALYSTS,GD,2\r\n");
  // Nothing is left beside the folder.
  EXPECT_EQ(names_in(euls.folder()), (std::vector<std::string>{"backup", "dst.db", "src.db"}));
}

// Dumped, loaded into another EUL in the place of its workbooks, dumped again: the same folder,
// but for what a copy gets new (its id, its developer key, which is its id, and its dates).
TEST_F(set_folder, ARoundTripThroughAnotherEulGivesTheSameFolder) {
  ASSERT_EQ(dump("src.db", "first").status, 0);
  process_result r = load("first", {"-replace", "-copyshares", "-verify"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading),
            to_blake +
                "Verified 10 bytes of Kings\nCopied Kings of KING to Kings of KING: 10 bytes\n"
                "Verified 6 bytes of Budget\nCopied Budget of SCOTT to Budget of SCOTT: 6 bytes\n"
                "Verified 4 bytes of Q1/Q2: plan\n"
                "Copied Q1/Q2: plan of SCOTT to Q1/Q2: plan of SCOTT: 4 bytes\n"
                "Verified 4097 bytes of Sales\n"
                "Copied Sales of SCOTT to Sales of SCOTT: 4097 bytes\n"
                "4 workbooks copied\n");
  ASSERT_EQ(dump("dst.db", "second").status, 0);

  fs::path first = euls / "first";
  fs::path second = euls / "second";
  for (const char* file :
       {"KING/Kings.dis", "SCOTT/Budget.dis", "SCOTT/Q1%2FQ2%3A plan.dis", "SCOTT/Sales.dis"})
    EXPECT_TRUE(read_file(first / file) == read_file(second / file)) << file;
  EXPECT_EQ(read_file(first / "shares.csv"), read_file(second / "shares.csv"));
  // The columns but id, developer_key, created_date and updated_date.
  auto kept = [](const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
    std::string out;
    for (std::size_t k = 0; k < fields.size(); ++k)
      if (k != 5 && k != 6 && k != 12 && k != 14) out += fields[k] + "|";
    return out;
  };
  std::vector<std::string> a = csv_lines(read_file(first / "workbooks.csv"));
  std::vector<std::string> b = csv_lines(read_file(second / "workbooks.csv"));
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k) EXPECT_EQ(kept(a[k]), kept(b[k]));
}

TEST_F(set_folder, TheListsFiltersChooseWhatIsDumpedAndWhatIsLoaded) {
  process_result r = dump("src.db", "scott", {"fromschema=scott", "workbook=U"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, dumping), "Dumped Budget of SCOTT: 6 bytes to " +
                                            system_path("SCOTT/Budget.dis") +
                                            "\n1 workbook dumped\n");
  ASSERT_EQ(dump("src.db", "all").status, 0);
  r = load("all", {"fromschema=king", "toschema=SCOTT"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading),
            to_blake + "Copied Kings of KING to Kings_NEW of SCOTT: 10 bytes\n1 workbook copied\n");
  EXPECT_EQ(euls.target().rows("select DOC_NAME, DOC_EU_ID, DOC_DESCRIPTION from EUL4_DOCUMENTS"),
            (rows{{"Kings_NEW", "7", "about Kings"}}));
}

TEST_F(set_folder, AFolderThatIsNotEmptyIsRefusedWithNothingWritten) {
  fs::create_directory(euls / "taken");
  write_file(euls / "taken" / "notes.txt", "mine");
  process_result r = dump("src.db", "taken");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, dumping), "The output folder taken is not empty\n" + not_written);
  EXPECT_EQ(tree(euls / "taken"), std::vector<std::string>{"notes.txt = mine"});
  EXPECT_EQ(names_in(euls.folder()), (std::vector<std::string>{"dst.db", "src.db", "taken"}));
}

TEST_F(set_folder, AnEmptyFolderTakesTheSetAndAnEmptySetWritesNothing) {
  fs::create_directory(euls / "empty");
  EXPECT_EQ(dump("src.db", "empty").status, 0);
  EXPECT_TRUE(fs::exists(euls / "empty" / "workbooks.csv"));
  process_result r = dump("src.db", "none", {"workbook=no such name"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, dumping), "Workbook not found!\n");
  EXPECT_FALSE(fs::exists(euls / "none"));
  EXPECT_EQ(names_in(euls.folder()), (std::vector<std::string>{"dst.db", "empty", "src.db"}));
}

// Whatever is wrong with the folder is found before the first insert.
TEST_F(set_folder, ABadFolderChangesNothing) {
  ASSERT_EQ(dump("src.db", "good").status, 0);
  std::string manifest = read_file(euls / "good" / "workbooks.csv");
  struct fault {
    const char* what;
    std::string manifest;  // empty: no manifest at all
    std::string says;
    std::uintmax_t size = 0;  // the manifest made this long, sparse where the system can
  };
  const std::string kings_sha = "5cb362153d028737b5f5622b96a6df2c8ea74f0c079cc0ebc3f80a03d9285b68";
  std::string first_record = csv_lines(manifest)[1];
  // Appended one by one: a chain of + over a text with NULs misleads GCC's -Wrestrict.
  auto joined = [](std::initializer_list<std::string_view> parts) {
    std::string all;
    for (std::string_view p : parts) all.append(p);
    return all;
  };
  for (const fault& c : {
           fault{"no manifest", "", "The folder bad holds no workbooks.csv\n"},
           fault{"a record cut short", header + "KING/Kings.dis,KING,Kings\r\n",
                 "workbooks.csv line 2: 3 fields where 16 were expected\n"},
           fault{"a length that is no number",
                 header + "KING/Kings.dis,KING,Kings,10x,"
                          "5cb362153d028737b5f5622b96a6df2c8ea74f0c079cc0ebc3f80a03d9285b68,,,,,,,"
                          ",,,,\r\n",
                 "workbooks.csv line 2: bytes is not a number: 10x\n"},
           fault{"an unknown column", "file,owner,name,bytes,sha256,colour\r\n",
                 "workbooks.csv line 1: unknown column colour\n"},
           fault{"a file outside the folder",
                 header + "../src.db" + first_record.substr(14) + "\r\n",
                 "workbooks.csv line 2: the file ../src.db is outside the folder\n"},
           fault{"an absolute file", header + "/etc/passwd" + first_record.substr(14) + "\r\n",
                 "workbooks.csv line 2: the file /etc/passwd is outside the folder\n"},
           // The system would read the path up to the NUL only.
           fault{"a NUL in the file",
                 joined({header, std::string_view("..\0/..\0/src.db", 14),
                         std::string_view(first_record).substr(14), "\r\n"}),
                 "workbooks.csv line 2: the file ..?/..?/src.db is outside the folder\n"},
           fault{"a record twice",
                 header + first_record + "\r\n" + csv_lines(manifest)[2] + "\r\n" + first_record +
                     "\r\n",
                 "workbooks.csv line 4: the file KING/Kings.dis is also on line 2\n"},
           fault{"a batch past 32 bits",
                 header + "KING/Kings.dis,KING,Kings,10," + kings_sha + ",,,,4294967297,,,,,,,\r\n",
                 "workbooks.csv line 2: batch is out of range: 4294967297\n"},
           fault{"a length past a document",
                 header + "KING/Kings.dis,KING,Kings,2147483648," + kings_sha + ",,,,,,,,,,,\r\n",
                 "workbooks.csv line 2: bytes is out of range: 2147483648\n"},
           fault{"a record longer than any workbook's",
                 header + "KING/Kings.dis,KING,Kings,10," + kings_sha + ",,," +
                     std::string(2 << 20, 'x') + ",,,,,,,,\r\n",
                 "workbooks.csv line 2: a record is longer than 1048576 bytes\n"},
           fault{"a manifest over 1 GiB", manifest,
                 "workbooks.csv is larger than 1073741824 bytes\n", (std::uintmax_t{1} << 30) + 1},
       }) {
    SCOPED_TRACE(c.what);
    fs::remove_all(euls / "bad");
    fs::copy(euls / "good", euls / "bad", fs::copy_options::recursive);
    if (c.manifest.empty())
      fs::remove(euls / "bad" / "workbooks.csv");
    else
      write_file(euls / "bad" / "workbooks.csv", c.manifest);
    if (c.size != 0) fs::resize_file(euls / "bad" / "workbooks.csv", c.size);
    fs::remove(euls / "bad" / "shares.csv");  // its files are not all in each manifest here
    std::string before = euls.target().dump_all();
    process_result r = load("bad");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(text_after(r.out, loading), c.says + rolled_back);
    EXPECT_EQ(euls.target().dump_all(), before);
  }
}

// A file that differs from its record, whether earlier copies are in or not, takes the whole set
// back.
TEST_F(set_folder, ATamperedFileRollsTheWholeSetBack) {
  ASSERT_EQ(dump("src.db", "backup").status, 0);
  std::string sales = read_file(euls / "backup" / "SCOTT" / "Sales.dis");
  sales[100] = static_cast<char>(sales[100] ^ 1);
  write_file(euls / "backup" / "SCOTT" / "Sales.dis", sales);
  std::string before = dump_all_but_sequences(euls.target());
  process_result r = load("backup", {"-replace"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, loading),
            to_blake +
                "Copied Kings of KING to Kings of KING: 10 bytes\n"
                "Copied Budget of SCOTT to Budget of SCOTT: 6 bytes\n"
                "Copied Q1/Q2: plan of SCOTT to Q1/Q2: plan of SCOTT: 4 bytes\n"
                "The file " +
                system_path("SCOTT/Sales.dis") +
                " does not match workbooks.csv\n"
                "In workbook Sales of SCOTT\n" +
                rolled_back);
  EXPECT_EQ(dump_all_but_sequences(euls.target()), before);
}

// The 500th insert of a set of 600 is refused: the 499 before it go back too.
TEST(SetFolderLarge, ATriggerThatRefusesThe500thInsertLeavesTheTargetAsItWas) {
  eul_pair euls{eul_version::v4};
  euls.source().add_user(1, "SCOTT");
  euls.source().exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
      "INSERT INTO EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_EU_ID, DOC_LENGTH, DOC_DOCUMENT) "
      "SELECT i, printf('Book %04d', i), 1, 20, randomblob(20) FROM n");
  euls.target().add_user(7, "SCOTT");
  euls.target().exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON EUL4_DOCUMENTS WHEN NEW.DOC_NAME = 'Book 0500_NEW' "
      "BEGIN SELECT RAISE(ABORT, 'not the 500th'); END");
  std::string connect = "fromuser=" + sqlite_connect_text("s", "pw", "src.db");
  process_result d = euls.run({connect, "action=dump", "-all", "file=books"});
  ASSERT_EQ(d.status, 0) << d.out;
  EXPECT_TRUE(d.out.ends_with("600 workbooks dumped\n")) << d.out;
  std::string before = dump_all_but_sequences(euls.target());
  process_result r = euls.run({connect, "touser=" + sqlite_connect_text("t", "pw", "dst.db"),
                               "action=load", "-all", "file=books"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.ends_with("Copied Book 0499 of SCOTT to Book 0499_NEW of SCOTT: 20 bytes\n" +
                              oracle_report("not the 500th") + "In workbook Book 0500 of SCOTT\n" +
                              rolled_back))
      << text_after(r.out, "Book 0498_NEW");
  EXPECT_EQ(dump_all_but_sequences(euls.target()), before);
}

// DIS_DOCS_ with no column but those the program reads, as a version 3 EUL may have it.
TEST(SetFolderV3, AVersion3SetHasNoSharesAndLoadsIntoVersion4) {
  eul_pair euls{eul_version::v3};
  euls.source().exec(
      "DROP TABLE DIS_DOCS_; CREATE TABLE DIS_DOCS_ (DOCUMENT_NAME TEXT, OWNER TEXT, DOC_LENGTH "
      "INTEGER, BATCH INTEGER, MODIFIED_BY TEXT, DOCUMENT BLOB)");
  euls.source().run("insert into DIS_DOCS_ values ('Plan', 'SCOTT', 300, 2, 'V3MODIFIER', ?1)",
                    {as_blob(every_byte_value(300))});
  euls.target().add_user(7, "SCOTT");
  process_result d = euls.run({"fromuser=" + sqlite_connect_text("s", "pw", "src.db"),
                               "action=dump", "-all", "-v3", "file=v3"});
  ASSERT_EQ(d.status, 0) << d.out;
  EXPECT_FALSE(fs::exists(euls / "v3" / "shares.csv"));
  std::vector<std::string> manifest = csv_lines(read_file(euls / "v3" / "workbooks.csv"));
  ASSERT_EQ(manifest.size(), 2u);
  EXPECT_TRUE(manifest[1].starts_with("SCOTT/Plan.dis,SCOTT,Plan,300,")) << manifest[1];
  // What DIS_DOCS_ has, and nothing more.
  EXPECT_TRUE(manifest[1].find(",,,,2,application/vnd.oracle-disco.wb,,V3MODIFIER,,V3MODIFIER,,") !=
              std::string::npos)
      << manifest[1];
  // The ids of a folder's copies come from a version 4 EUL: the target's own here.
  process_result r = euls.run({"fromuser=" + sqlite_connect_text("t", "pw", "dst.db"),
                               "action=load", "-all", "file=v3", "-verify"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(euls.target().rows("select DOC_ID, DOC_NAME, DOC_DESCRIPTION, DOC_BATCH from "
                               "EUL4_DOCUMENTS"),
            (rows{{"1000", "Plan_NEW", "NULL", "2"}}));
  // A set copied from it straight into another EUL.
  process_result b = euls.run({"fromuser=" + sqlite_connect_text("s", "pw", "src.db"),
                               "touser=" + sqlite_connect_text("t", "pw", "dst.db"), "action=both",
                               "-all", "-v3"});
  EXPECT_EQ(b.status, 0) << b.out;
  EXPECT_TRUE(
      b.out.ends_with("Copied Plan of SCOTT to Plan_NEW of SCOTT: 300 bytes\n"
                      "1 workbook copied\n"))
      << b.out;
  EXPECT_EQ(euls.target().scalar("select DOC_CREATED_BY from EUL4_DOCUMENTS where DOC_ID = 1001"),
            "V3MODIFIER");
}

}  // namespace
}  // namespace eulcp::testing
