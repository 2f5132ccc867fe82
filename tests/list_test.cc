// action=list run as a process: the table, the filters, the order, CSV, and an EUL left as it was.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

const std::string downloading = "\nConnected to EUL for DOWNLOAD as user: scott\n\n";
const std::string tricky_name = "O'Brien's, \"best\"";

// Owners in three letter cases, one workbook whose owner is gone, names that hold what a LIKE
// pattern or a CSV field would take for its own: '_', '%', quotes and a comma.
class list_fixture : public ::testing::Test {
 protected:
  void SetUp() override {
    eul.add_user(1, "SCOTT");
    eul.add_user(2, "adams");
    eul.add_user(3, "Blake");
    eul.add_v4_document(10, "Sales", 1, "s", 1234567);
    eul.add_v4_document(11, "sales", 1, "lower");
    eul.add_v4_document(12, "a_b", 2, "ab");
    eul.add_v4_document(13, "axb", 2, "axb");
    eul.add_v4_document(14, "100% done", 3, "percent");
    eul.add_v4_document(15, "1000 done", 3, "thousand");
    eul.add_v4_document(16, tricky_name, 3, "quotes");
    eul.add_v4_document(17, "Orphan", 99, "no owner");
    eul.exec(
        "update EUL4_DOCUMENTS set DOC_UPDATED_DATE = '2024-02-29 23:59:58' where DOC_ID = 10");
    eul.exec("update EUL4_DOCUMENTS set DOC_UPDATED_DATE = NULL where DOC_ID = 16");
    // Two shares of Sales, one of the quoted workbook, and a privilege that is no share at all.
    for (auto [ap_id, doc_id] : {std::pair{1, 10}, {2, 10}, {3, 16}})
      eul.run("insert into EUL4_ACCESS_PRIVS (AP_ID, AP_EU_ID, GD_DOC_ID) values (?1, 2, ?2)",
              {integer(ap_id), integer(doc_id)});
    eul.exec("insert into EUL4_ACCESS_PRIVS (AP_ID, AP_EU_ID, GD_DOC_ID) values (4, 2, NULL)");
  }

  process_result list(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"fromuser=" + sqlite_connect_text("scott", "pw", "eul.db"),
                                  "action=list"};
    args.insert(args.end(), extra.begin(), extra.end());
    process_options options;
    options.working_directory = dir.path();
    return run_eulcp(args, options);
  }

  scratch_dir dir;
  eul_file eul{dir / "eul.db", eul_version::v4};
};

// The first field of every CSV record after the header: the ids, in the order printed.
std::vector<std::string> listed_ids(const std::string& csv) {
  std::vector<std::string> ids;
  std::size_t at = csv.find("\r\n");
  while (at != std::string::npos && at + 2 < csv.size()) {
    std::size_t end = csv.find("\r\n", at + 2);
    std::string record = csv.substr(at + 2, end - at - 2);
    ids.push_back(record.substr(0, record.find(',')));
    at = end;
  }
  return ids;
}

TEST_F(list_fixture, PrintsEveryWorkbookSortedAndAligned) {
  process_result r = list();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err, "");
  // The missing owner first, as the empty text; then ADAMS, BLAKE, SCOTT whatever their case;
  // names compared in upper case ('X' before '_', '%' before '0'), Sales and sales in the order
  // of their ids.
  EXPECT_EQ(after_banner(r.out),
            downloading +
                "ID  OWNER  NAME                 BYTES  UPDATED              SHARES\n"
                "17         Orphan                   8  2021-01-01 00:00:00       0\n"
                "13  adams  axb                      3  2021-01-01 00:00:00       0\n"
                "12  adams  a_b                      2  2021-01-01 00:00:00       0\n"
                "14  Blake  100% done                7  2021-01-01 00:00:00       0\n"
                "15  Blake  1000 done                8  2021-01-01 00:00:00       0\n"
                "16  Blake  O'Brien's, \"best\"        6                            1\n"
                "10  SCOTT  Sales              1234567  2024-02-29 23:59:58       2\n"
                "11  SCOTT  sales                    5  2021-01-01 00:00:00       0\n"
                "8 workbooks\n");
}

TEST_F(list_fixture, KeepsWhatTheFiltersNameAndTakesTheirTextLiterally) {
  struct filter_case {
    std::vector<std::string> filters;
    std::vector<std::string> ids;
  };
  const filter_case cases[] = {
      {{"fromschema=adams"}, {"13", "12"}},
      {{"fromschema=ADAMS"}, {"13", "12"}},
      {{"fromschema=nobody"}, {}},
      {{"workbook=_"}, {"12"}},
      {{"workbook=a_b"}, {"12"}},
      {{"workbook=%"}, {"14"}},
      {{"workbook=0%"}, {"14"}},
      {{"workbook=SALES"}, {"10", "11"}},
      {{"workbook='"}, {"16"}},
      {{"workbook=,"}, {"16"}},
      {{"workbook=\""}, {"16"}},
      {{"workbook=' or '1'='1"}, {}},
      {{"workbook=o'b", "fromschema=blake"}, {"16"}},
      {{"workbook=done", "fromschema=Blake"}, {"14", "15"}},
      {{"workbook=sales", "fromschema=adams"}, {}},
      // An empty text names nothing to keep to: every workbook stays.
      {{"workbook="}, {"17", "13", "12", "14", "15", "16", "10", "11"}},
      {{"fromschema="}, {"17", "13", "12", "14", "15", "16", "10", "11"}},
  };
  for (const filter_case& c : cases) {
    std::vector<std::string> args = c.filters;
    args.emplace_back("-csv");
    process_result r = list(args);
    EXPECT_EQ(r.status, 0) << c.filters[0] << r.err;
    EXPECT_EQ(listed_ids(r.out_bytes), c.ids) << c.filters[0];

    process_result table = list(c.filters);
    std::string count =
        c.ids.size() == 1 ? "1 workbook\n" : std::to_string(c.ids.size()) + " workbooks\n";
    EXPECT_TRUE(table.out.ends_with(count)) << c.filters[0] << table.out;
  }
}

// What the sqlite3 shell's own CSV reader makes of a file, one text per field.
std::vector<std::vector<std::string>> parsed_by_sqlite_shell(const fs::path& csv,
                                                             const fs::path& dir) {
  std::string shell = utf8(program_on_path("sqlite3"));
  if (shell.empty()) return {};
  fs::path db = dir / "parsed.db";
  process_result r = run_program({shell, utf8(db), ".import --csv " + utf8(csv) + " t"});
  EXPECT_EQ(r.status, 0) << r.err;
  sqlite3* raw = nullptr;
  sqlite3_open_v2(utf8(db).c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> handle(raw, sqlite3_close);
  sqlite3_stmt* stmt = nullptr;
  std::vector<std::vector<std::string>> rows;
  if (sqlite3_prepare_v2(raw, "select * from t order by rowid", -1, &stmt, nullptr) != SQLITE_OK)
    return rows;
  rows.emplace_back();
  for (int c = 0; c < sqlite3_column_count(stmt); ++c)
    rows.back().emplace_back(sqlite3_column_name(stmt, c));
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    rows.emplace_back();
    for (int c = 0; c < sqlite3_column_count(stmt); ++c)
      rows.back().emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
  }
  sqlite3_finalize(stmt);
  return rows;
}

TEST_F(list_fixture, CsvIsAloneOnStandardOutputAndReadsBackWhole) {
  eul.run("update EUL4_DOCUMENTS set DOC_NAME = ?1 where DOC_ID = 13",
          {text("two\r\nlines, \"quoted\"")});
  process_result r = list({"-csv", "fromschema=adams"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out_bytes,
            "id,owner,name,bytes,updated,shares\r\n"
            "12,adams,a_b,2,2021-01-01 00:00:00,0\r\n"
            "13,adams,\"two\r\nlines, \"\"quoted\"\"\",3,2021-01-01 00:00:00,0\r\n");
  EXPECT_EQ(after_banner(r.err), downloading);
  EXPECT_NE(after_banner(r.err), r.err) << "the banner goes to standard error";

  fs::path csv = dir / "list.csv";
  write_file(csv, list({"-csv"}).out_bytes);
  std::vector<std::vector<std::string>> rows = parsed_by_sqlite_shell(csv, dir.path());
  if (rows.empty()) GTEST_SKIP() << "no sqlite3 shell to read the CSV with";
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0],
            (std::vector<std::string>{"id", "owner", "name", "bytes", "updated", "shares"}));
  EXPECT_EQ(rows[1],
            (std::vector<std::string>{"17", "", "Orphan", "8", "2021-01-01 00:00:00", "0"}));
  EXPECT_EQ(rows[3][2], "two\r\nlines, \"quoted\"");
  EXPECT_EQ(rows[6], (std::vector<std::string>{"16", "Blake", tricky_name, "6", "", "1"}));
  EXPECT_EQ(rows[7], (std::vector<std::string>{"10", "SCOTT", "Sales", "1234567",
                                               "2024-02-29 23:59:58", "2"}));
}

// A name is shown in the columns a terminal gives it, with nothing in it that the terminal would
// act on: every workbook stays on its line. CSV keeps the bytes.
TEST_F(list_fixture, NamesOfWideOrControlCharactersStayInTheirColumns) {
  eul.exec("delete from EUL4_DOCUMENTS where DOC_EU_ID <> 2");
  const std::string wide = "\xE5\xA3\xB2\xE4\xB8\x8A\xE9\xAB\x98\xE8\xA8\x88\xE7\x94\xBB";
  const std::string controls = "Evil\r\nID  OWNER\x1B[2J\u009B1m\xFF";
  eul.run("update EUL4_DOCUMENTS set DOC_NAME = ?1 where DOC_ID = 12", {text(wide)});
  eul.run("update EUL4_DOCUMENTS set DOC_NAME = ?1 where DOC_ID = 13", {text(controls)});
  process_result r = list();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after_banner(r.out),
            downloading + "ID  OWNER  NAME" + std::string(19 + 2, ' ') +
                "BYTES  UPDATED              SHARES\n"
                "13  adams  Evil??ID  OWNER?[2J?1m?      3  2021-01-01 00:00:00       0\n"
                "12  adams  " +
                wide + std::string(13 + 2 + 4, ' ') +
                "2  2021-01-01 00:00:00       0\n"
                "2 workbooks\n");
  process_result csv = list({"-csv"});
  EXPECT_EQ(csv.out_bytes,
            "id,owner,name,bytes,updated,shares\r\n"
            "13,adams,\"" +
                controls +
                "\",3,2021-01-01 00:00:00,0\r\n"
                "12,adams," +
                wide + ",2,2021-01-01 00:00:00,0\r\n");
}

// DOC_LENGTH is whatever the column holds: a length past 32 bits is listed, not a failure, and
// an unknown one is 0.
TEST_F(list_fixture, ALengthPast32BitsIsListed) {
  eul.exec("update EUL4_DOCUMENTS set DOC_LENGTH = 8589934592 where DOC_ID = 12");
  eul.exec("update EUL4_DOCUMENTS set DOC_LENGTH = NULL where DOC_ID = 13");
  process_result r = list({"fromschema=adams"});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after_banner(r.out), downloading +
                                     "ID  OWNER  NAME       BYTES  UPDATED              SHARES\n"
                                     "13  adams  axb            0  2021-01-01 00:00:00       0\n"
                                     "12  adams  a_b   8589934592  2021-01-01 00:00:00       0\n"
                                     "2 workbooks\n");
  r = list({"fromschema=adams", "-csv"});
  EXPECT_EQ(r.out_bytes,
            "id,owner,name,bytes,updated,shares\r\n"
            "13,adams,axb,0,2021-01-01 00:00:00,0\r\n"
            "12,adams,a_b,8589934592,2021-01-01 00:00:00,0\r\n");
}

TEST_F(list_fixture, ChangesNothingInTheEulFile) {
  std::string before = read_file(eul.path());
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, {"-csv"}, {"workbook=sales", "-replace", "-verify"}}) {
    process_result r = list(extra);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
  }
  EXPECT_TRUE(read_file(eul.path()) == before);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"eul.db"});
}

TEST_F(list_fixture, NeedsNoOtherOptionAndCountsOneOrNone) {
  eul.exec("delete from EUL4_DOCUMENTS where DOC_ID <> 12");
  process_result one = list();
  EXPECT_EQ(after_banner(one.out), downloading +
                                       "ID  OWNER  NAME  BYTES  UPDATED              SHARES\n"
                                       "12  adams  a_b       2  2021-01-01 00:00:00       0\n"
                                       "1 workbook\n");
  eul.exec("delete from EUL4_DOCUMENTS");
  process_result none = list();
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(after_banner(none.out), downloading +
                                        "ID  OWNER  NAME  BYTES  UPDATED  SHARES\n"
                                        "0 workbooks\n");
  process_result csv = list({"-csv"});
  EXPECT_EQ(csv.status, 0);
  EXPECT_EQ(csv.out_bytes, "id,owner,name,bytes,updated,shares\r\n");
}

// A statement that fails is reported once, on standard error when standard output is CSV, and
// then standard output holds nothing.
TEST_F(list_fixture, AFailedStatementIsReportedOnce) {
  process_result table = list({"-v3"});
  EXPECT_EQ(table.status, 1);
  EXPECT_EQ(after_banner(table.out), downloading + oracle_report("no such table: DIS_DOCS_"));
  EXPECT_EQ(table.err, "");

  process_result csv = list({"-v3", "-csv"});
  EXPECT_EQ(csv.status, 1);
  EXPECT_EQ(csv.out, "");
  EXPECT_EQ(after_banner(csv.err), downloading + oracle_report("no such table: DIS_DOCS_"));

  process_options options;
  options.working_directory = dir.path();
  process_result unconnected = run_eulcp(
      {"fromuser=" + sqlite_connect_text("scott", "pw", "missing.db"), "action=list", "-csv"},
      options);
  EXPECT_EQ(unconnected.status, 1);
  EXPECT_EQ(unconnected.out, "");
  EXPECT_EQ(after_banner(unconnected.err),
            oracle_report("unable to open database file: missing.db"));
}

TEST(ListVersion3, ListsOwnerNameAndBytes) {
  scratch_dir dir;
  eul_file eul(dir / "v3.db", eul_version::v3);
  eul.add_v3_document("Sales", "SCOTT", "12345");
  eul.add_v3_document("budget", "scott", "1");
  eul.add_v3_document("Budget", "ADAMS", "123", 1000000);
  eul.add_v3_document("Forecast_2", "ADAMS", "12");
  eul.exec("update DIS_DOCS_ set DOC_LENGTH = 3000000000 where DOCUMENT_NAME = 'budget'");
  process_options options;
  options.working_directory = dir.path();
  std::string fromuser = "fromuser=" + sqlite_connect_text("scott", "pw", "v3.db");

  process_result r = run_eulcp({fromuser, "action=list", "-v3"}, options);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(after_banner(r.out), downloading +
                                     "OWNER  NAME             BYTES\n"
                                     "ADAMS  Budget         1000000\n"
                                     "ADAMS  Forecast_2           2\n"
                                     "scott  budget      3000000000\n"
                                     "SCOTT  Sales                5\n"
                                     "4 workbooks\n");

  r = run_eulcp({fromuser, "action=list", "-v3", "fromschema=Scott", "workbook=E", "-csv"},
                options);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out_bytes, "owner,name,bytes\r\nscott,budget,3000000000\r\nSCOTT,Sales,5\r\n");
}

}  // namespace
}  // namespace eulcp::testing
