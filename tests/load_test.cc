// The load run as a process: the new row, -replace, the _NEW name and the workbook file cases.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

// Runs the program on small databases and reads back what it stored, for loads that succeed and
// for loads refused because of the name or the file. add_sources_and_users() and load_args() build
// the common case, in which either a second EUL or the source itself receives the copy. Their id
// sequences start far apart, so the id of a new row tells which EUL handed it out. The
// parameterized tests carry the exact row or output they expect in their case tables, while the
// replace tests compare the target's rows before and after.
constexpr std::string_view loading = "\nLoading Worksheet\n\n";
const std::string to_blake = "\nConnected to EUL for UPLOAD as user: blake\n\n";

// This line comes out before the target is connected and before a name is refused as too long, so
// it is expected in those refusals too.
std::string inserting(std::size_t bytes) {
  return "Inserting discoverer worksheet of " + std::to_string(bytes) + " bytes\n";
}

// Source: SCOTT's workbook Sales (stored length 999, unlike any file loaded here); a version 4
// source also has the user ADAMS. Target: the users BLAKE and KING, its sequence far from the
// source's.
void add_sources_and_users(eul_pair& euls, eul_version version) {
  if (version == eul_version::v3) {
    euls.source().add_v3_document("Sales", "SCOTT", "stored bytes", 999);
  } else {
    euls.source().add_user(1, "SCOTT");
    euls.source().add_user(2, "ADAMS");
    euls.source().add_v4_document(10, "Sales", 1, "stored bytes", 999);
    // A content type of its own lets the new row show that the value was carried over from the
    // source workbook.
    euls.source().exec("update EUL4_DOCUMENTS set DOC_CONTENT_TYPE = 'application/x-stored'");
  }
  euls.target().add_user(7, "BLAKE");
  euls.target().add_user(8, "KING");
  euls.target().exec("update EUL_SEQUENCES set NEXT_VALUE = 5000");
}

// workbook=sales against the stored Sales: the copy takes the stored form of the name.
std::vector<std::string> load_args(eul_version version, bool into_target,
                                   const std::vector<std::string>& extra = {}) {
  std::vector<std::string> args{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                "workbook=sales", "toschema=blake", "file=wb", "action=load"};
  if (into_target) args.push_back("touser=" + sqlite_connect_text("blake", "pw", "dst.db"));
  if (version == eul_version::v3) args.emplace_back("-v3");
  // Extra arguments come last so that a repeated toschema= overrides blake; LoadNewRow depends on
  // it.
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// The document and the two dates are left out because the test checks them separately, the bytes
// as a blob and the dates as a range. The column order here must match column_case::row.
constexpr const char* new_row_columns =
    "select DOC_ID, DOC_NAME, DOC_DEVELOPER_KEY, DOC_LENGTH, DOC_BATCH, DOC_CONTENT_TYPE, "
    "DOC_EU_ID, DOC_ELEMENT_STATE, DOC_CREATED_BY, DOC_UPDATED_BY, NOTM from EUL4_DOCUMENTS "
    "where DOC_NAME = 'Sales_NEW'";

struct column_case {
  const char* name;
  eul_version version;
  bool into_target;
  const char* toschema;
  std::vector<std::string> row;  // as new_row_columns reads it
  const char* sequence;          // the source's id sequence after the load
};
// gtest finds this through the namespace of the type and prints the case by its name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const column_case& c, std::ostream* os) {
  *os << c.name;
}

class LoadNewRow : public ::testing::TestWithParam<column_case> {};

TEST_P(LoadNewRow, TakesBytesFromTheFileAndColumnsFromTheSource) {
  const column_case& c = GetParam();
  eul_pair euls(c.version);
  add_sources_and_users(euls, c.version);
  // The owner is looked up in the EUL that receives the row, so the one-EUL case needs this user
  // in the source. Stored as Mixed and asked for as mIXED, it is found only if both sides ignore
  // case: upper-casing the argument alone would give MIXED and miss.
  if (c.version == eul_version::v4) euls.source().add_user(9, "Mixed");
  std::string document = every_byte_value(4097);
  write_file(euls / "wb", document);
  eul_file& written = c.into_target ? euls.target() : euls.source();
  // Taken after the last user is added, and without the sequence, which a load into the same EUL
  // moves.
  std::string source_before = dump_all_but_sequences(euls.source());
  std::string started = local_time_text();

  process_result r =
      euls.run(load_args(c.version, c.into_target, {std::string("toschema=") + c.toschema}));

  std::string ended = local_time_text();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading),
            inserting(4097) + (c.into_target ? to_blake : std::string()));
  EXPECT_EQ(written.rows(new_row_columns), std::vector<std::vector<std::string>>{c.row});
  // EXPECT_TRUE with == keeps a mismatch from printing thousands of unreadable bytes.
  EXPECT_TRUE(
      written.blob("select DOC_DOCUMENT from EUL4_DOCUMENTS where DOC_NAME = 'Sales_NEW'") ==
      document);
  for (const char* date : {"DOC_CREATED_DATE", "DOC_UPDATED_DATE"}) {
    std::string set = written.scalar(std::string("select ") + date +
                                     " from EUL4_DOCUMENTS where DOC_NAME = 'Sales_NEW'");
    // The dates are compared as text, so both sides need the same form, one that sorts in order of
    // time. Equality passes because a load can start and end within one tick of the clock.
    EXPECT_LE(started, set) << date;
    EXPECT_LE(set, ended) << date;
  }
  EXPECT_EQ(euls.source().scalar("select NEXT_VALUE from EUL_SEQUENCES"), c.sequence);
  if (c.into_target) {
    EXPECT_EQ(dump_all_but_sequences(euls.source()), source_before);
    // The id comes from the sequence of the EUL that receives the row, whatever the source.
    EXPECT_EQ(euls.target().scalar("select NEXT_VALUE from EUL_SEQUENCES"), "5001");
  } else {
    // With the new row taken out again the source must equal its earlier dump, which shows that no
    // other row was touched.
    euls.source().exec("delete from EUL4_DOCUMENTS where DOC_NAME = 'Sales_NEW'");
    EXPECT_EQ(dump_all_but_sequences(euls.source()), source_before);
  }
}

// DOC_ID and DOC_DEVELOPER_KEY both take the new id, 1000 from the source's sequence or 5000 from
// the target's. The length is the file's 4097, not the stored 999, and DOC_EU_ID is the id of the
// owner: 9 for Mixed, 7 for BLAKE, 8 for KING. The source's sequence moves only in the first case,
// from 1000 to 1001.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadNewRow,
    ::testing::Values(column_case{"Version4WithinOneEul",
                                  eul_version::v4,
                                  false,
                                  "mIXED",
                                  {"1000", "Sales_NEW", "1000", "4097", "7", "application/x-stored",
                                   "9", "1", "CREATOR", "UPDATER", "3"},
                                  "1001"},
                      column_case{"Version4IntoAnotherEul",
                                  eul_version::v4,
                                  true,
                                  "Blake",
                                  {"5000", "Sales_NEW", "5000", "4097", "7", "application/x-stored",
                                   "7", "1", "CREATOR", "UPDATER", "3"},
                                  "1000"},
                      column_case{"Version3IntoAnotherEul",
                                  eul_version::v3,
                                  true,
                                  "KING",
                                  {"5000", "Sales_NEW", "5000", "4097", "5",
                                   "application/vnd.oracle-disco.wb", "8", "0", "V3MODIFIER",
                                   "V3MODIFIER", "0"},
                                  "500"}),
    [](const auto& info) { return std::string(info.param.name); });

// The target holds Sales of two owners, SALES, Sales_NEW and Other, with access privileges.
void add_target_workbooks(eul_file& target) {
  target.add_v4_document(20, "Sales", 7, "blake sales");
  target.add_v4_document(21, "Sales", 8, "king sales");
  target.add_v4_document(22, "SALES", 7, "blake upper sales");
  target.add_v4_document(23, "Sales_NEW", 7, "an earlier copy");
  target.add_v4_document(24, "Other", 7, "other");
  // Workbook 21 has two privileges, 101 and 104, and workbook 23 has none, so a replace must
  // remove more than one privilege for a workbook.
  for (auto [ap_id, doc_id] : {std::pair{100, 20}, {101, 21}, {104, 21}, {102, 22}, {103, 24}})
    target.run("insert into EUL4_ACCESS_PRIVS (AP_ID, AP_EU_ID, GD_DOC_ID) values (?1, 7, ?2)",
               {integer(ap_id), integer(doc_id)});
}

std::vector<std::vector<std::string>> documents_of(eul_file& eul) {
  return eul.rows("select DOC_ID, DOC_NAME from EUL4_DOCUMENTS order by DOC_ID");
}
std::vector<std::vector<std::string>> privileges_of(eul_file& eul) {
  return eul.rows("select AP_ID, GD_DOC_ID from EUL4_ACCESS_PRIVS order by AP_ID");
}

TEST(LoadReplace, TakesEveryWorkbookOfExactlyThatNameWithItsPrivileges) {
  eul_pair euls(eul_version::v4);
  add_sources_and_users(euls, eul_version::v4);
  add_target_workbooks(euls.target());
  write_file(euls / "wb", "new");
  // Before the load this finds rows 22, 23 and 24; afterwards it also finds the new row 5000,
  // which is dropped below before the two are compared.
  auto kept = [&] { return euls.target().rows("select * from EUL4_DOCUMENTS where DOC_ID > 21"); };
  auto kept_before = kept();

  // The argument sales finds Sales in the source, and the stored spelling then decides exactly
  // which target rows go. Rows 20 and 21 are deleted with privileges 100, 101 and 104, although 21
  // belongs to KING and the load is for BLAKE. SALES differs in case and stays. The new row takes
  // the name Sales itself, with no _NEW.
  process_result r = euls.run(load_args(eul_version::v4, true, {"-replace"}));

  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading), inserting(3) + to_blake);
  EXPECT_EQ(documents_of(euls.target()),
            (std::vector<std::vector<std::string>>{
                {"22", "SALES"}, {"23", "Sales_NEW"}, {"24", "Other"}, {"5000", "Sales"}}));
  EXPECT_EQ(privileges_of(euls.target()),
            (std::vector<std::vector<std::string>>{{"102", "22"}, {"103", "24"}}));
  auto kept_after = kept();
  kept_after.pop_back();  // the new row
  EXPECT_EQ(kept_after, kept_before);
  EXPECT_EQ(euls.target().blob("select DOC_DOCUMENT from EUL4_DOCUMENTS where DOC_ID = 5000"),
            "new");
}

TEST(LoadReplace, WithoutItNothingIsDeleted) {
  eul_pair euls(eul_version::v4);
  add_sources_and_users(euls, eul_version::v4);
  add_target_workbooks(euls.target());
  write_file(euls / "wb", "new");
  std::string before = euls.target().dump_all();

  process_result r = euls.run(load_args(eul_version::v4, true));

  EXPECT_EQ(r.status, 0) << r.out;
  // Taking back the new row and the one id it used must restore the whole dump, privileges
  // included. The earlier copy in row 23 does not stop the load, even though it already has the
  // name Sales_NEW.
  euls.target().exec("delete from EUL4_DOCUMENTS where DOC_ID = 5000");
  euls.target().exec("update EUL_SEQUENCES set NEXT_VALUE = 5000");
  EXPECT_EQ(euls.target().dump_all(), before);
}

struct name_case {
  const char* name;
  std::size_t length;
  bool replace;
  bool loaded;
};
void PrintTo(const name_case& c, std::ostream* os) {
  *os << c.name;
}

class LoadNameLength : public ::testing::TestWithParam<name_case> {};

// A stored name has room for 255 characters, so _NEW fits only behind 251.
TEST_P(LoadNameLength, RefusesANameWithNoRoomForNew) {
  const name_case& c = GetParam();
  eul_pair euls(eul_version::v4);
  std::string name(c.length, 'W');
  euls.source().add_user(1, "SCOTT");
  euls.source().add_v4_document(10, name, 1, "stored");
  write_file(euls / "wb", "bytes");
  std::string before = euls.source().dump_all();
  // load_args() asks for sales, so the long name needs a list of its own. There is no touser=, so
  // the source receives the copy and gives it its first id, 1000.
  std::vector<std::string> args{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                "workbook=" + name, "toschema=scott", "file=wb", "action=load"};
  if (c.replace) args.emplace_back("-replace");

  process_result r = euls.run(args);

  if (c.loaded) {
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(text_after(r.out, loading), inserting(5));
    std::string stored = c.replace ? name : name + "_NEW";
    EXPECT_EQ(euls.source().rows("select DOC_ID, DOC_NAME from EUL4_DOCUMENTS where DOC_ID = 1000"),
              (std::vector<std::vector<std::string>>{{"1000", stored}}));
  } else {
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(text_after(r.out, loading),
              inserting(5) + "Workbook name " + name + " is too long to add _NEW\n");
    EXPECT_EQ(euls.source().dump_all(), before);  // the sequence was not read either
  }
}

// 251 + 4 = 255 just fits and 252 + 4 = 256 is one too many. With -replace nothing is added to the
// name, so 252 loads.
INSTANTIATE_TEST_SUITE_P(Cases, LoadNameLength,
                         ::testing::Values(name_case{"RoomForNew", 251, false, true},
                                           name_case{"NoRoomForNew", 252, false, false},
                                           name_case{"ReplaceNeedsNoRoom", 252, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

class LoadFileSize : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LoadFileSize, InsertsExactlyTheBytesOfTheFile) {
  std::size_t size = GetParam();
  eul_pair euls(eul_version::v4);
  add_sources_and_users(euls, eul_version::v4);
  std::string document = every_byte_value(size);
  write_file(euls / "wb", document);

  process_result r = euls.run(load_args(eul_version::v4, true));

  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading), inserting(size) + to_blake);
  // No where clause is needed: this target starts without workbooks, so the new row is the only
  // one.
  EXPECT_EQ(euls.target().scalar("select DOC_LENGTH from EUL4_DOCUMENTS"), std::to_string(size));
  EXPECT_TRUE(euls.target().blob("select DOC_DOCUMENT from EUL4_DOCUMENTS") == document);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LoadFileSize, ::testing::Values(5, 10'000'000),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param); });

// err is the whole of standard error, and tail is what standard output holds after the heading.
// err is a std::string because the Missing case puts its text together at run time.
struct file_case {
  const char* name;
  bool exists;
  std::size_t size;
  std::string err;
  const char* tail;
};
void PrintTo(const file_case& c, std::ostream* os) {
  *os << c.name;
}

class LoadUnusableFile : public ::testing::TestWithParam<file_case> {};

// A source without tables: any statement that ran would report "no such table".
TEST_P(LoadUnusableFile, RunsNoStatement) {
  const file_case& c = GetParam();
  scratch_dir dir;
  // SQLite takes a file of zero bytes for an empty database, so the source can be opened and only
  // a statement on its tables would fail.
  write_file(dir / "src.db", "");
  if (c.exists) {
    write_file(dir / "wb", "");
    fs::resize_file(dir / "wb", c.size);  // sparse: it takes no room on the disk
  }
  process_options options;
  options.working_directory = dir.path();

  process_result r = run_eulcp({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                "workbook=Sales", "toschema=SCOTT", "file=wb", "action=load"},
                               options);

  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, loading), c.tail);
  EXPECT_EQ(r.err, c.err);
}

// 2,147,483,648 is one more than the limit in the message, so this is the smallest size refused.
// None of the tails has the Inserting line, since the file is turned down before it is printed.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadUnusableFile,
    ::testing::Values(file_case{"Missing", false, 0,
                                "Problem getting information: " + missing_file_reason() + "\n",
                                "unable to open wb\n"},
                      file_case{"Empty", true, 0, "", "Workbook not found!\n"},
                      file_case{"PastALongRaw", true, 2'147'483'648, "",
                                "Workbook file wb is larger than 2147483647 bytes\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eulcp::testing
