// Every catalogue statement run against embedded EULs made from schema/.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <regex>
#include <sstream>
#include <tuple>

#include "db/run_statement.h"
#include "db/runtime.h"
#include "db/statement_catalogue.h"
#include "document_strings.h"
#include "engines/engine_choice.h"
#include "failure_report.h"
#include "test_statements.h"
#include "test_support.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

// Every field of a workbook_row on one line, so that a check names what moved.
std::string describe(const workbook_row& r) {
  std::ostringstream s;
  s << r.source_doc_id << '|' << r.doc_name.view() << '|' << r.source_developer_key.view()
    << '|'
    // the length comes as text, and a set's numbers too
    << r.source_length_text.view() << '|' << r.doc_batch << '|' << r.doc_content_type.view() << '|'
    << r.doc_element_state << '|' << r.doc_created_by.view() << '|' << r.doc_updated_by.view()
    << '|' << r.notm << '|' << r.new_doc_id << '|' << r.target_eu_id << '|' << r.batch_text.view()
    << '|' << r.element_state_text.view() << '|' << r.notm_text.view();
  return s.str();
}

// Values that no statement would fetch, to see what a statement leaves alone.
workbook_row preset_row() {
  workbook_row r;
  r.source_doc_id = -1;
  r.doc_name.assign("keep name");
  r.source_developer_key.assign("keep key");
  r.source_length_text.assign("keep length");
  r.doc_batch = -3;
  r.doc_content_type.assign("keep type");
  r.doc_element_state = -4;
  r.doc_created_by.assign("keep creator");
  r.doc_updated_by.assign("keep updater");
  r.notm = -5;
  r.new_doc_id = -6;
  r.target_eu_id = -7;
  return r;
}

// One record of each kind that the statements bind and fill, kept between statements: the tests
// see what a statement wrote into its row, and what it left alone.
using catalogue_records =
    std::tuple<no_inputs, no_outputs, named_workbook, named_workbook_of_owner,
               named_workbook_of_eu_id, user_name, user_text, logon, workbook_copy, list_filters,
               document_size, found_eu_id, fetched_document, workbook_row, new_id, workbook_id>;

class catalogue_on_sqlite : public ::testing::Test {
 protected:
  catalogue_on_sqlite() {
    of<fetched_document>().document = &document;
    of<workbook_copy>().document = &sent;
  }

  template <class T>
  T& of() {
    return std::get<T>(records);
  }

  // Runs one statement with its records; what it reports is added to `reports`.
  template <class In, class Out>
  statement_outcome run(const typed_statement<In, Out>& s) {
    statement_result result = execute_untyped(*rt, s.untyped, &of<In>(), &of<Out>(), nullptr);
    reports += reported(result);
    last = result.status;
    return result.outcome;
  }

  void connect_to(const fs::path& file,
                  const typed_statement<logon, no_outputs>& connect = statements::source_connect) {
    std::string text = "u/pw@sqlite:" + utf8(file);
    ASSERT_TRUE(of<logon>().connect_string.assign(text)) << "a shorter temporary folder is needed";
    ASSERT_EQ(run(connect), statement_outcome::done) << reports;
  }

  void put_document(std::string_view bytes) {
    put.assign(bytes);
    sent = input_of(put);
    of<workbook_copy>().document_length = static_cast<std::int64_t>(bytes.size());
  }

  // What the last fetch of a document wrote, at most `limit` bytes of it allowed.
  void expect_document(std::int64_t limit) {
    fetched.clear();
    document.limit = limit;
  }
  const std::string& document_text() const { return fetched; }

  scratch_dir dir;
  engine_choice engines;
  std::unique_ptr<runtime> rt = std::make_unique<runtime>(engines.opener());
  catalogue_records records;
  std::string fetched;
  document_output document = output_into(fetched);
  std::string put;
  document_input sent;
  std::string reports;
  db_status last;  // the engine's answer to the last statement run
};

TEST_F(catalogue_on_sqlite, Version3SizeThenContent) {
  eul_file eul(dir / "a.db", eul_version::v3);
  eul.add_v3_document("Sales", "SCOTT", every_byte_value(300));
  connect_to(eul.path());
  of<named_workbook_of_owner>().name = "sales";
  of<named_workbook_of_owner>().owner.assign("scott");

  ASSERT_EQ(run(statements::v3_document_size), statement_outcome::done) << reports;
  EXPECT_EQ(of<document_size>().length, 300);
  EXPECT_EQ(of<document_size>().content_type.view(), "application/vnd.oracle-disco.wb");

  expect_document(300);
  ASSERT_EQ(run(statements::v3_document_content), statement_outcome::done) << reports;
  EXPECT_EQ(document_text(), every_byte_value(300));
  EXPECT_EQ(reports, "");
}

TEST_F(catalogue_on_sqlite, OnlyTheSizePhaseTrimsTheStoredNames) {
  eul_file eul(dir / "a.db", eul_version::v3);
  eul.add_v3_document(" Sales ", " SCOTT ", "abc");
  connect_to(eul.path());
  of<named_workbook_of_owner>().name = "sales";
  of<named_workbook_of_owner>().owner.assign("scott");

  EXPECT_EQ(run(statements::v3_document_size), statement_outcome::done);
  EXPECT_EQ(of<document_size>().length, 3);
  expect_document(3);
  EXPECT_EQ(run(statements::v3_document_content), statement_outcome::no_row);
  EXPECT_EQ(reports, "");
}

TEST_F(catalogue_on_sqlite, Version4OwnerSizeContentById) {
  eul_file eul(dir / "a.db", eul_version::v4);
  eul.add_user(7, "SCOTT");
  eul.add_user(8, "OTHER");
  eul.add_v4_document(10, "Sales", 7, every_byte_value(4097));
  eul.add_v4_document(11, "Sales", 8, "the other owner's");
  connect_to(eul.path());
  of<named_workbook_of_eu_id>().name = "SALES";
  of<user_name>().name.assign("Scott");

  ASSERT_EQ(run(statements::v4_owner_for_size), statement_outcome::done) << reports;
  EXPECT_EQ(of<found_eu_id>().eu_id, 7);
  of<named_workbook_of_eu_id>().eu_id = of<found_eu_id>().eu_id;
  ASSERT_EQ(run(statements::v4_document_size), statement_outcome::done) << reports;
  EXPECT_EQ(of<document_size>().length, 4097);
  EXPECT_EQ(of<document_size>().content_type.view(), "application/vnd.oracle-disco.wb");
  EXPECT_EQ(of<document_size>().doc_id, 10);

  of<workbook_id>().doc_id = of<document_size>().doc_id;
  expect_document(4097);
  ASSERT_EQ(run(statements::v4_set_document), statement_outcome::done) << reports;
  EXPECT_EQ(document_text(), every_byte_value(4097));
}

TEST_F(catalogue_on_sqlite, NoRowIsSilentAndLeavesTheOutputs) {
  eul_file eul(dir / "a.db", eul_version::v4);
  eul.add_user(7, "SCOTT");
  connect_to(eul.path());
  of<user_name>().name.assign("nobody");
  of<found_eu_id>().eu_id = 99;
  EXPECT_EQ(run(statements::v4_owner_for_size), statement_outcome::no_row);
  EXPECT_EQ(of<found_eu_id>().eu_id, 99);
  EXPECT_EQ(reports, "");
}

TEST_F(catalogue_on_sqlite, Version3RowColumnByColumn) {
  eul_file eul(dir / "a.db", eul_version::v3);
  eul.add_v3_document("Sales", "SCOTT", "12345", 42);
  eul.add_v3_document("Sales", "OTHER", "x");
  connect_to(eul.path());
  of<named_workbook_of_owner>().name = "sales";
  of<named_workbook_of_owner>().owner.assign("scott");
  of<workbook_row>() = preset_row();

  ASSERT_EQ(run(statements::v3_workbook_row), statement_outcome::done) << reports;
  // name, length, batch, content type, created by, updated by, notm; the rest untouched
  EXPECT_EQ(describe(of<workbook_row>()),
            "-1|Sales|keep key|42|5|application/vnd.oracle-disco.wb|-4|V3MODIFIER|V3MODIFIER|0|-6|"
            "-7|||");
}

TEST_F(catalogue_on_sqlite, Version4RowColumnByColumnWhoeverOwnsIt) {
  eul_file eul(dir / "a.db", eul_version::v4);
  eul.add_v4_document(10, "Sales", 99, "12345", 42);
  connect_to(eul.path());
  of<named_workbook>().name = "sALES";
  of<workbook_row>() = preset_row();

  ASSERT_EQ(run(statements::v4_workbook_row), statement_outcome::done) << reports;
  EXPECT_EQ(describe(of<workbook_row>()),
            "10|Sales|KEY10|42|7|application/vnd.oracle-disco.wb|1|CREATOR|UPDATER|3|-6|-7|||");
}

TEST_F(catalogue_on_sqlite, SequencesGiveTheirNextValueAndAdvance) {
  eul_file v3(dir / "a.db", eul_version::v3);
  eul_file v4(dir / "b.db", eul_version::v4);
  connect_to(v3.path());
  ASSERT_EQ(run(testing::v3_new_id), statement_outcome::done) << reports;
  EXPECT_EQ(of<new_id>().id, 500);
  ASSERT_EQ(run(testing::v3_new_id), statement_outcome::done) << reports;
  EXPECT_EQ(of<new_id>().id, 501);
  ASSERT_EQ(run(statements::commit_load), statement_outcome::done) << reports;
  EXPECT_EQ(v3.scalar("select NEXT_VALUE from EUL_SEQUENCES where SEQUENCE_NAME='EUL_ID_SEQ'"),
            "502");

  connect_to(v4.path(), statements::target_connect);
  ASSERT_EQ(run(statements::v4_new_id), statement_outcome::done) << reports;
  EXPECT_EQ(of<new_id>().id, 1000);
}

// An id is taken inside the work it is for: its advance costs no commit of its own, and a
// rollback of that work takes it back; a commit keeps it.
TEST_F(catalogue_on_sqlite, ASequenceAdvanceJoinsTheWorkItIsFor) {
  eul_file eul(dir / "a.db", eul_version::v4);
  const std::string next = "select NEXT_VALUE from EUL_SEQUENCES where SEQUENCE_NAME='EUL4_ID_SEQ'";
  connect_to(eul.path());
  ASSERT_EQ(run(statements::v4_new_id), statement_outcome::done) << reports;
  EXPECT_EQ(of<new_id>().id, 1000);

  of<workbook_copy>().row.doc_name.assign("Rolled");
  put_document("abc");
  ASSERT_EQ(run(statements::insert_document), statement_outcome::done) << reports;
  ASSERT_EQ(run(statements::rollback_work), statement_outcome::done) << reports;
  EXPECT_EQ(eul.scalar("select count(*) from EUL4_DOCUMENTS"), "0");
  EXPECT_EQ(eul.scalar(next), "1000");

  ASSERT_EQ(run(statements::v4_new_id), statement_outcome::done) << reports;
  EXPECT_EQ(of<new_id>().id, 1000);
  ASSERT_EQ(run(statements::insert_document), statement_outcome::done) << reports;
  ASSERT_EQ(run(statements::commit_load), statement_outcome::done) << reports;
  EXPECT_EQ(eul.scalar(next), "1001");
  ASSERT_EQ(run(statements::v4_new_id), statement_outcome::done) << reports;
  EXPECT_EQ(of<new_id>().id, 1001);
}

TEST_F(catalogue_on_sqlite, TheTargetConnectServesWhatFollowsAndAFailedOneChangesNothing) {
  eul_file source(dir / "a.db", eul_version::v4);
  eul_file target(dir / "b.db", eul_version::v4);
  source.add_user(1, "SCOTT");
  target.add_user(2, "SCOTT");
  connect_to(source.path());
  of<user_text>().name = "scott";

  ASSERT_EQ(run(statements::target_owner), statement_outcome::done) << reports;
  EXPECT_EQ(of<found_eu_id>().eu_id, 1);

  of<logon>().connect_string.assign("u/pw@sqlite:" + utf8(dir / "none.db"));
  EXPECT_EQ(run(statements::target_connect), statement_outcome::failed);
  EXPECT_EQ(reports, oracle_report("unable to open database file: " + utf8(dir / "none.db")));
  of<found_eu_id>().eu_id = 0;
  ASSERT_EQ(run(statements::target_owner), statement_outcome::done) << "the source stays current";
  EXPECT_EQ(of<found_eu_id>().eu_id, 1);

  connect_to(target.path(), statements::target_connect);
  ASSERT_EQ(run(statements::target_owner), statement_outcome::done) << reports;
  EXPECT_EQ(of<found_eu_id>().eu_id, 2);
}

TEST_F(catalogue_on_sqlite, DeletesTakeExactlyTheNameAndItsPrivilegesForEveryOwner) {
  eul_file eul(dir / "a.db", eul_version::v4);
  eul.add_v4_document(10, "Sales", 1, "a");
  eul.add_v4_document(11, "Sales", 2, "b");
  eul.add_v4_document(12, "SALES", 1, "c");
  eul.add_v4_document(13, "Other", 1, "d");
  for (int ap = 1; ap <= 4; ++ap)
    eul.run("insert into EUL4_ACCESS_PRIVS (AP_ID, GD_DOC_ID) values (?1, ?2)",
            {integer(ap), integer(9 + ap)});
  connect_to(eul.path());
  of<workbook_copy>().row.doc_name.assign("Sales");

  ASSERT_EQ(run(statements::delete_access_privs), statement_outcome::done) << reports;
  ASSERT_EQ(run(statements::delete_documents), statement_outcome::done) << reports;
  const std::string docs =
      "select group_concat(DOC_ID) from (select DOC_ID from EUL4_DOCUMENTS order by DOC_ID)";
  const std::string privs =
      "select group_concat(AP_ID) from (select AP_ID from EUL4_ACCESS_PRIVS order by AP_ID)";
  EXPECT_EQ(eul.scalar(docs), "10,11,12,13") << "not visible before the commit";

  ASSERT_EQ(run(statements::commit_load), statement_outcome::done) << reports;
  EXPECT_EQ(eul.scalar(docs), "12,13");
  EXPECT_EQ(eul.scalar(privs), "3,4");
}

TEST_F(catalogue_on_sqlite, InsertColumnByColumnThenCommit) {
  eul_file eul(dir / "a.db", eul_version::v4);
  connect_to(eul.path());
  workbook_row& r = of<workbook_copy>().row;
  r.new_doc_id = 1234;
  r.doc_name.assign("Sales_NEW");
  r.source_developer_key.assign("not sent");
  r.source_length_text.assign("77");  // the length sent is that of the document read
  r.doc_batch = 6;
  r.doc_content_type.assign("ct");
  r.doc_created_by.assign("C");
  r.doc_updated_by.assign("U");
  r.notm = 8;
  r.target_eu_id = 9;
  r.doc_element_state = 2;
  put_document(every_byte_value(4096));

  ASSERT_EQ(run(statements::insert_document), statement_outcome::done) << reports;
  EXPECT_EQ(eul.scalar("select count(*) from EUL4_DOCUMENTS"), "0");
  ASSERT_EQ(run(statements::commit_load), statement_outcome::done) << reports;

  auto rows = eul.rows(
      "select DOC_ID, DOC_NAME, DOC_DEVELOPER_KEY, DOC_LENGTH, DOC_BATCH, DOC_CONTENT_TYPE, "
      "DOC_CREATED_BY, DOC_UPDATED_BY, NOTM, DOC_EU_ID, DOC_ELEMENT_STATE, DOC_DESCRIPTION "
      "from EUL4_DOCUMENTS");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"1234", "Sales_NEW", "1234", "4096", "6", "ct", "C",
                                               "U", "8", "9", "2", "NULL"}));
  EXPECT_EQ(eul.blob("select DOC_DOCUMENT from EUL4_DOCUMENTS"), every_byte_value(4096));
  auto dates = eul.rows("select DOC_CREATED_DATE, DOC_UPDATED_DATE from EUL4_DOCUMENTS");
  EXPECT_TRUE(std::regex_match(dates[0][0], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")))
      << dates[0][0];
  EXPECT_EQ(dates[0][0], dates[0][1]);
}

TEST_F(catalogue_on_sqlite, CommitReleaseEndsTheSession) {
  eul_file eul(dir / "a.db", eul_version::v4);
  connect_to(eul.path());
  of<workbook_copy>().row.doc_name.assign("Kept");
  put_document("abc");
  ASSERT_EQ(run(statements::insert_document), statement_outcome::done) << reports;
  ASSERT_EQ(run(statements::commit_release), statement_outcome::done) << reports;
  EXPECT_EQ(eul.scalar("select DOC_NAME from EUL4_DOCUMENTS"), "Kept");
  EXPECT_FALSE(rt->has_session());

  EXPECT_EQ(run(statements::target_owner), statement_outcome::failed);
  EXPECT_EQ(reports, oracle_report("ORA-01012: not logged on"));
}

TEST_F(catalogue_on_sqlite, SessionsLeftOpenAtTheEndAreRolledBack) {
  eul_file source(dir / "a.db", eul_version::v4);
  eul_file target(dir / "b.db", eul_version::v4);
  connect_to(source.path());
  of<workbook_copy>().row.doc_name.assign("Open");
  put_document("abc");
  ASSERT_EQ(run(statements::insert_document), statement_outcome::done) << reports;
  connect_to(target.path(), statements::target_connect);
  ASSERT_EQ(run(statements::insert_document), statement_outcome::done) << reports;
  ASSERT_EQ(run(statements::commit_release), statement_outcome::done) << reports;
  rt.reset();

  EXPECT_EQ(target.scalar("select count(*) from EUL4_DOCUMENTS"), "1");
  EXPECT_EQ(source.scalar("select count(*) from EUL4_DOCUMENTS"), "0");
  source.exec("delete from EUL4_EUL_USERS");  // the source's lock went with its session
}

TEST_F(catalogue_on_sqlite, TwoRowsFailWithOra01422AndLeaveTheOutputs) {
  eul_file eul(dir / "a.db", eul_version::v4);
  eul.add_v4_document(10, "Sales", 1, "a");
  eul.add_v4_document(11, "SALES", 2, "b");
  connect_to(eul.path());
  of<named_workbook>().name = "sales";
  of<workbook_row>() = preset_row();

  EXPECT_EQ(run(statements::v4_workbook_row), statement_outcome::failed);
  EXPECT_EQ(last.code, -1422);
  EXPECT_EQ(reports,
            oracle_report("ORA-01422: exact fetch returns more than requested number of rows"));
  EXPECT_EQ(describe(of<workbook_row>()), describe(preset_row()));
}

TEST_F(catalogue_on_sqlite, ATextLongerThanItsVariableFailsWithOra01406) {
  eul_file eul(dir / "a.db", eul_version::v4);
  eul.add_v4_document(10, "Fits", 1, "a");
  eul.add_v4_document(11, "Over", 1, "b");
  eul.run("update EUL4_DOCUMENTS set DOC_CONTENT_TYPE = ?1 where DOC_ID = 10",
          {text(std::string(100, 'f'))});
  eul.run("update EUL4_DOCUMENTS set DOC_CONTENT_TYPE = ?1 where DOC_ID = 11",
          {text(std::string(101, 'o'))});
  connect_to(eul.path());
  of<named_workbook_of_eu_id>().eu_id = 1;

  of<named_workbook_of_eu_id>().name = "fits";
  document_size& size = of<document_size>();
  ASSERT_EQ(run(statements::v4_document_size), statement_outcome::done) << reports;
  EXPECT_EQ(size.content_type.view(), std::string(100, 'f'));

  of<named_workbook_of_eu_id>().name = "over";
  size.length = 55;
  size.content_type.assign("kept");
  EXPECT_EQ(run(statements::v4_document_size), statement_outcome::failed);
  EXPECT_EQ(last.code, -1406);
  EXPECT_EQ(reports, oracle_report("ORA-01406: fetched column value was truncated"));
  EXPECT_EQ(size.length, 55);
  EXPECT_EQ(size.content_type.len, 4);
  EXPECT_EQ(std::string(size.content_type.arr, 100), "kept" + std::string(96, 'f'));
}

TEST_F(catalogue_on_sqlite, ADocumentLongerThanItsLimitFailsWithOra01406AndWritesNothing) {
  eul_file eul(dir / "a.db", eul_version::v4);
  eul.add_v4_document(10, "Big", 1, every_byte_value(64));
  connect_to(eul.path());
  of<workbook_id>().doc_id = 10;
  expect_document(4);
  document.length = 4;

  EXPECT_EQ(run(statements::v4_set_document), statement_outcome::failed);
  EXPECT_EQ(reports, oracle_report("ORA-01406: fetched column value was truncated"));
  EXPECT_EQ(document.length, 4);
  EXPECT_EQ(fetched, "");
}

TEST_F(catalogue_on_sqlite, NullsReadAsZeroAndEmptyText) {
  eul_file eul(dir / "a.db", eul_version::v4);
  eul.exec("insert into EUL4_DOCUMENTS (DOC_ID, DOC_NAME, DOC_EU_ID) values (20, 'Bare', 1)");
  connect_to(eul.path());
  of<named_workbook>().name = "bare";
  of<workbook_row>() = preset_row();

  ASSERT_EQ(run(statements::v4_workbook_row), statement_outcome::done) << reports;
  // The length comes as text, empty for NULL: the number stays as it was.
  EXPECT_EQ(describe(of<workbook_row>()), "20|Bare|||0||0|||0|-6|-7|||");

  of<workbook_id>().doc_id = 20;
  expect_document(10);
  document.length = 7;
  ASSERT_EQ(run(statements::v4_set_document), statement_outcome::done) << reports;
  EXPECT_EQ(document.length, 0);
}

TEST_F(catalogue_on_sqlite, EmptyTextIsBoundAsNull) {
  eul_file eul(dir / "a.db", eul_version::v4);
  eul.add_user(5, "");
  connect_to(eul.path());
  of<workbook_copy>().row.new_doc_id = 1;
  of<workbook_copy>().row.doc_name.assign("Named");
  put_document("abc");  // content type, creator and updater stay empty
  ASSERT_EQ(run(statements::insert_document), statement_outcome::done) << reports;
  ASSERT_EQ(run(statements::commit_load), statement_outcome::done) << reports;
  EXPECT_EQ(eul.rows("select DOC_CONTENT_TYPE, DOC_CREATED_BY, DOC_UPDATED_BY from EUL4_DOCUMENTS"),
            (std::vector<std::vector<std::string>>{{"NULL", "NULL", "NULL"}}));

  of<user_text>().name = "";  // CHARZ too: NULL matches no name, not even an empty one
  of<found_eu_id>().eu_id = 77;
  EXPECT_EQ(run(statements::target_owner), statement_outcome::no_row);
  EXPECT_EQ(of<found_eu_id>().eu_id, 77);
  EXPECT_EQ(reports, "");
}

TEST_F(catalogue_on_sqlite, AMissingSequenceFailsWithOra02289) {
  eul_file v4(dir / "a.db", eul_version::v4);  // holds EUL4_ID_SEQ only
  eul_file bare(dir / "b.db", eul_version::v3);
  bare.exec("drop table EUL_SEQUENCES");
  for (const fs::path& file : {v4.path(), bare.path()}) {
    reports.clear();
    connect_to(file, statements::target_connect);
    of<new_id>().id = 77;
    EXPECT_EQ(run(testing::v3_new_id), statement_outcome::failed) << file;
    EXPECT_EQ(last.code, -2289);
    EXPECT_EQ(reports, oracle_report("ORA-02289: sequence does not exist"));
    EXPECT_EQ(of<new_id>().id, 77);
  }
}

TEST_F(catalogue_on_sqlite, ALockedDatabaseFailsAfterTheBusyWaitWithSqlitesMessage) {
  eul_file eul(dir / "a.db", eul_version::v4);
  connect_to(eul.path());
  of<workbook_copy>().row.doc_name.assign("Sales");
  eul.exec("BEGIN IMMEDIATE");  // another program is writing
  EXPECT_EQ(run(statements::delete_documents), statement_outcome::failed);
  EXPECT_EQ(reports, oracle_report("database is locked"));
  eul.exec("ROLLBACK");

  reports.clear();
  EXPECT_EQ(run(statements::delete_documents), statement_outcome::done) << reports;
  EXPECT_EQ(run(statements::commit_load), statement_outcome::done) << reports;
}

TEST_F(catalogue_on_sqlite, ConnectFailsForWhatIsNoDatabaseAndCreatesNothing) {
  write_file(dir / "text.db", std::string(600, 't'));
  struct connect_case {
    std::string identifier;
    std::string message;
  };
  for (const connect_case& c : {
           connect_case{"sqlite:" + utf8(dir / "missing.db"),
                        "unable to open database file: " + utf8(dir / "missing.db")},
           connect_case{"sqlite:" + utf8(dir / "text.db"),
                        "file is not a database: " + utf8(dir / "text.db")},
           connect_case{"sqlite:" + utf8(dir.path()),
                        "unable to open database file: " + utf8(dir.path())},
       }) {
    reports.clear();
    ASSERT_TRUE(of<logon>().connect_string.assign("u/pw@" + c.identifier));
    EXPECT_EQ(run(statements::source_connect), statement_outcome::failed) << c.identifier;
    EXPECT_EQ(reports, oracle_report(c.message)) << c.identifier;
    EXPECT_FALSE(rt->has_session());
  }
  EXPECT_FALSE(fs::exists(dir / "missing.db"));
  EXPECT_EQ(read_file(dir / "text.db"), std::string(600, 't'));
}

// Each row is in the host variables when it is handed over, and the query ends when told to.
TEST_F(catalogue_on_sqlite, AListHandsOverOneRowAtATime) {
  eul_file eul(dir / "a.db", eul_version::v4);
  eul.add_user(7, "SCOTT");
  for (int id : {12, 10, 11}) eul.add_v4_document(id, "Sales " + std::to_string(id), 7, "x");
  connect_to(eul.path());
  std::vector<std::string> seen;
  using each_listed = std::function<bool(const listed_workbook&)>;
  each_listed each_row = [&](const listed_workbook& listed) {
    seen.push_back(std::to_string(listed.doc_id) + " " + std::string(listed.name.view()));
    return seen.size() < 2;
  };
  EXPECT_EQ(run_query(*rt, statements::v4_list, {}, each_row).outcome, statement_outcome::done);
  EXPECT_EQ(seen, (std::vector<std::string>{"10 Sales 10", "11 Sales 11"}));

  // A name too long for its variable fails the query at its row; the rows before it were seen.
  eul.exec(
      "update EUL4_DOCUMENTS set DOC_NAME = 'Sales 12' || printf('%.300c', 'x') "
      "where DOC_ID = 12");
  seen.clear();
  each_listed every_row = [&](const listed_workbook& listed) {
    seen.push_back(std::to_string(listed.doc_id));
    return true;
  };
  statement_result listed = run_query(*rt, statements::v4_list, {}, every_row);
  EXPECT_EQ(listed.outcome, statement_outcome::failed);
  EXPECT_EQ(reported(listed), oracle_report("ORA-01406: fetched column value was truncated"));
  EXPECT_EQ(seen, (std::vector<std::string>{"10", "11"}));
}

}  // namespace
}  // namespace eulcp::testing
