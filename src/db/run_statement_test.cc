#include "db/run_statement.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "db/statement_catalogue.h"
#include "failure_report.h"
#include "test_support.h"

namespace eulcp {
namespace {

const std::string heading = "\nORACLE error detected:";

using testing::reported;

TEST(ReportOracleError, AMessageIsCutAtSeventy) {
  struct message_case {
    std::string message;
    std::size_t kept;
  };
  for (const message_case& c :
       {message_case{std::string(69, 'a'), 69}, message_case{std::string(70, 'b'), 70},
        message_case{std::string(200, 'm'), 70}, message_case{"", 0}}) {
    EXPECT_EQ(messages::oracle_error({-1, c.message}).text,
              heading + "\n" + c.message.substr(0, c.kept) + " \n");
  }
}

TEST(ReportOracleError, AMessageStopsAtItsNul) {
  EXPECT_EQ(messages::oracle_error(
                {-942, std::string("ORA-00942: table or view does not exist\0xxxx", 44)})
                .text,
            heading + "\nORA-00942: table or view does not exist \n");
}

TEST(RunStatement, TwoFailuresGiveTwoReportsInTheirOrder) {
  runtime rt;  // no session: every statement but a CONNECT fails
  statement_result first = run(rt, statements::commit_load);
  EXPECT_EQ(first.outcome, statement_outcome::failed);
  EXPECT_EQ(first.status.code, -1012);
  statement_result second = run(rt, statements::commit_release);
  EXPECT_EQ(second.outcome, statement_outcome::failed);
  const std::string report = heading + "\nORA-01012: not logged on \n";
  EXPECT_EQ(reported(first) + reported(second), report + report);
}

// The failure comes back for the run to report; the statement prints nothing of it.
TEST(RunStatement, PrintsNothingOfItsFailure) {
  runtime rt;
  statement_result result;
  EXPECT_EQ(testing::printed([&] { result = run(rt, statements::commit_load); }), "");
  EXPECT_TRUE(result.failed());
  EXPECT_EQ(reported(result), heading + "\nORA-01012: not logged on \n");
}

TEST(RunStatement, AFailedConnectIsReportedWithTheEnginesMessage) {
  std::string asked;
  runtime rt([&](std::string_view text, db_status& status) -> std::unique_ptr<session> {
    asked = text;
    status = {-1, "the engine's own words"};
    return nullptr;
  });
  logon values;
  values.connect_string.assign("u/p@sqlite:");
  statement_result connect = run(rt, statements::source_connect, values);
  EXPECT_EQ(connect.outcome, statement_outcome::failed);
  EXPECT_EQ(asked, "u/p@sqlite:");
  EXPECT_FALSE(rt.has_session());
  EXPECT_EQ(reported(connect), heading + "\nthe engine's own words \n");
}

TEST(RunStatement, ADocumentStatementWithoutItsBlockFailsBeforeTheEngine) {
  runtime rt;
  statement_result result = run(rt, statements::v4_set_document, {}, {.document = nullptr}).result;
  EXPECT_EQ(result.outcome, statement_outcome::failed);
  EXPECT_NE(result.status.code, -1012) << "the runtime was not asked";
  EXPECT_TRUE(reported(result).starts_with(heading)) << reported(result);
}

}  // namespace
}  // namespace eulcp
