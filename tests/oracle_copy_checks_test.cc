// -verify and -keepshares against the stand-in Oracle client: the read-back of the LONG RAW by
// its id, the statements that move the shares, and what is committed or rolled back.
#include <gtest/gtest.h>

#include "db/sql_shape.h"
#include "db/statement_catalogue.h"
#include "oracle_standin.h"

namespace eulcp::testing {
namespace {

constexpr std::string_view loading = "\nLoading Worksheet\n\n";
// The count is that of the bytes each test writes to wb, so the two change together.
const std::string inserting = "Inserting discoverer worksheet of 5000 bytes\n";

// The id 1234 answered here for the sequence is the copy's, and comes back in the binds checked
// below; 41 is the source row's.
const std::string v4_source_and_target =
    "when select DOC_ID\nrow\nint 41\ntext Sales\ntext KEY\nint 4\nint 3\ntext type\nint 1\n"
    "text ANNA\ntext BERT\nint 9\n"
    "when EUL4_ID_SEQ\nrow\nint 1234\n"
    "when UPPER(EU_USERNAME)\nrow\nint 77\n";
// Only the head of a rule: the test appends the answer, which may be a row, nodata or an error.
const std::string read_back_rule = "when where DOC_ID=:b2\n";

// With no touser given, source and target share one session, so every transaction call is logged
// on svc1.
std::vector<std::string> load_args(const standin_client& client,
                                   const std::vector<std::string>& extra) {
  std::vector<std::string> args{"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
                                "file=" + (client / "wb").string(), "action=load"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// The statements prepared, by their catalogue entry, in order.
std::vector<const statement*> statements_run(const std::vector<std::string>& log) {
  // Entries are compared by address, so a failed expectation means another statement, not merely
  // another text. A group that matches no entry is left out, which the tests' check of the group
  // count would reveal.
  std::vector<const statement*> numbers;
  for (const std::vector<std::string>& calls : statement_calls(log))
    for (const statement* n : statements::every_statement) {
      const statement& e = *n;
      // The log holds the shaped text, so the catalogue's SQL is shaped the same way before
      // comparing.
      if (!e.sql.empty() && prepared_sql(log, calls) == shape_sql(e.sql).text) {
        numbers.push_back(n);
        break;
      }
    }
  return numbers;
}

// The lines of one statement that show what it was given: defines and bind values.
std::vector<std::string> defines_and_binds(const std::vector<std::string>& calls) {
  std::vector<std::string> picked;
  // A define loses its statement and error handles, leaving "pos=1 value_sz=8 ..."; a bind line is
  // kept whole, indent included.
  for (const std::string& line : calls)
    if (line.starts_with("OCIDefineByPos ") || line.starts_with("  bind "))
      picked.push_back(line.starts_with("  ") ? line : line.substr(line.find(" pos=") + 1));
  return picked;
}

TEST(OracleCopyChecks, ReadsTheCopyBackByItsIdIntoRoomForTheFile) {
  standin_client client(v4_source_and_target + read_back_rule + "row\nint 5000\nbytes 5000\n");
  write_file(client / "wb", every_byte_value(5000));
  process_result r = client.run(load_args(client, {"-verify"}));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading), inserting + "Verified 5000 bytes of Sales_NEW\n");
  std::vector<std::string> log = client.calls();
  EXPECT_EQ(statements_run(log),
            (std::vector<const statement*>{
                &statements::v4_workbook_row.untyped, &statements::v4_new_id.untyped,
                &statements::target_owner.untyped, &statements::insert_document.untyped,
                &statements::read_back_copy.untyped}));
  std::vector<std::vector<std::string>> statements = statement_calls(log);
  ASSERT_EQ(statements.size(), 5u);
  // The huge value_sz is a limit and not a buffer: mode=2 is OCI's dynamic fetch, where the room
  // is supplied as the data arrives.
  EXPECT_EQ(
      defines_and_binds(statements[4]),
      (std::vector<std::string>{"pos=1 value_sz=8 dty=3 ind=set rlen=null rcode=set mode=0 = 0",
                                "pos=2 value_sz=2147483647 dty=24 ind=null rlen=null rcode=null "
                                "mode=2 = 0",
                                // by its id, with no check for a second row
                                "  bind 1 int 1234"}));
  // The first call settles the copy; the last leaves nothing open for the session's end to commit.
  EXPECT_EQ(calls_named(log, {"OCITransCommit", "OCITransRollback"}),
            (std::vector<std::string>{"OCITransCommit svc1 err1", "OCITransCommit svc1 err1",
                                      "OCITransRollback svc1 err1"}));
  EXPECT_EQ(log.back(), "OCIHandleFree env1 type=1 others_live=0 = 0");
}

TEST(OracleCopyChecks, ACopyThatDiffersOrCannotBeReadIsRolledBack) {
  struct answer_case {
    const char* what;
    std::string rows;
    std::string said;
  };
  const std::string differs =
      "The copy of Sales_NEW read back from the target differs from the file\n";
  // The length column and the bytes must both agree with the file. 4294972296 is 2^32 + 5000, so a
  // length cut to 32 bits would read as 5000 and pass. A missing row counts as a difference, while
  // a failed read gives Oracle's own error.
  const answer_case cases[] = {
      {"one byte short", "row\nint 5000\nbytes 4999\n", differs},
      {"one byte more", "row\nint 5000\nbytes 5001\n", differs},
      {"other bytes", "row\nint 5000\nhex 00\n", differs},
      {"the same bytes, another length", "row\nint 2\nbytes 5000\n", differs},
      {"the same bytes, no length", "row\nnull\nbytes 5000\n", differs},
      {"the same bytes, a length past 32 bits", "row\nint 4294972296\nbytes 5000\n", differs},
      {"no row", "nodata\n", differs},
      {"the read fails", "error 1013 ORA-01013: user requested cancel of current operation\n",
       oracle_report("ORA-01013: user requested cancel of current operation")},
  };
  // A new client for each case keeps the log to that case's calls.
  for (const answer_case& c : cases) {
    SCOPED_TRACE(c.what);
    standin_client client(v4_source_and_target + read_back_rule + c.rows);
    write_file(client / "wb", every_byte_value(5000));
    process_result r = client.run(load_args(client, {"-verify"}));
    EXPECT_EQ(r.status, 1) << r.out;
    // The inserting line still appears, as the copy is inserted before it can be read back.
    EXPECT_EQ(text_after(r.out, loading), inserting + c.said);
    // Rolled back, and the run ends without the commit of either end.
    EXPECT_EQ(calls_named(client.calls(), {"OCITransCommit", "OCITransRollback"}),
              (std::vector<std::string>{"OCITransRollback svc1 err1", "OCITransCommit svc1 err1",
                                        "OCITransRollback svc1 err1"}));
  }
}

TEST(OracleCopyChecks, KeptSharesMoveAfterTheInsertAndBeforeTheDelete) {
  standin_client client(v4_source_and_target);
  write_file(client / "wb", every_byte_value(5000));
  process_result r = client.run(load_args(client, {"-replace", "-keepshares"}));
  EXPECT_EQ(r.status, 0) << r.out;
  std::vector<std::string> log = client.calls();
  // Repeated shares go first, because once moved to one id they could collide on a unique key, as
  // the next test scripts. The delete comes last, since the move finds the old workbook by its
  // name.
  EXPECT_EQ(
      statements_run(log),
      (std::vector<const statement*>{
          &statements::v4_workbook_row.untyped, &statements::v4_new_id.untyped,
          &statements::target_owner.untyped, &statements::insert_document.untyped,
          &statements::drop_repeated_shares.untyped, &statements::move_shares_to_copy.untyped,
          // each change checked as it is made, inside the transaction
          &statements::replaced_shares_left.untyped, &statements::copy_shares_repeated.untyped,
          &statements::delete_replaced_documents.untyped,
          &statements::replaced_documents_left.untyped}));
  std::vector<std::vector<std::string>> statements = statement_calls(log);
  ASSERT_EQ(statements.size(), 10u);
  // With -replace the copy is itself named Sales, without _NEW, so the name alone would meet it
  // too; the id 1234 bound beside it tells the copy from what it replaces.
  const std::string name = "  bind 2 vcs \"Sales\"";
  EXPECT_EQ(defines_and_binds(statements[4]),
            (std::vector<std::string>{"  bind 1 vcs \"Sales\"", "  bind 2 int 1234",
                                      "  bind 3 vcs \"Sales\"", "  bind 4 int 1234"}));
  EXPECT_EQ(defines_and_binds(statements[5]),
            (std::vector<std::string>{"  bind 1 int 1234", name, "  bind 3 int 1234"}));
  EXPECT_EQ(defines_and_binds(statements[8]),
            (std::vector<std::string>{"  bind 1 vcs \"Sales\"", "  bind 2 int 1234"}));
  // Two commits, as in a plain verified load: moving shares and deleting add none of their own.
  EXPECT_EQ(calls_named(log, {"OCITransCommit"}),
            (std::vector<std::string>{"OCITransCommit svc1 err1", "OCITransCommit svc1 err1"}));
}

TEST(OracleCopyChecks, ARefusedMoveOfTheSharesRollsTheCopyBack) {
  standin_client client(v4_source_and_target +
                        "when update EUL4_ACCESS_PRIVS\nerror 1 ORA-00001: unique constraint "
                        "(EUL.EUL4_AP_UK) violated\n");
  write_file(client / "wb", every_byte_value(5000));
  process_result r = client.run(load_args(client, {"-replace", "-keepshares"}));
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, loading),
            inserting + oracle_report("ORA-00001: unique constraint (EUL.EUL4_AP_UK) violated"));
  std::vector<std::string> log = client.calls();
  // The refused move is the last statement run, so the delete is never reached and the old
  // workbook stays.
  EXPECT_EQ(statements_run(log).back(), &statements::move_shares_to_copy.untyped);
  // The rollback comes before the remaining commit, which therefore has nothing of the copy left
  // to store.
  EXPECT_EQ(calls_named(log, {"OCITransCommit", "OCITransRollback"}),
            (std::vector<std::string>{"OCITransRollback svc1 err1", "OCITransCommit svc1 err1",
                                      "OCITransRollback svc1 err1"}));
}

}  // namespace
}  // namespace eulcp::testing
