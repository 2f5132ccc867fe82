#include "db/run_statement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "db/statement_catalogue.h"
#include "test_support.h"

namespace eulcp {
namespace {

using captured = testing::captured_output;

const std::string heading = "\nORACLE error detected:";

TEST(ReportOracleError, AMessageIsCutAtSeventy) {
  struct message_case {
    std::string message;
    std::size_t kept;
  };
  for (const message_case& c :
       {message_case{std::string(69, 'a'), 69}, message_case{std::string(70, 'b'), 70},
        message_case{std::string(200, 'm'), 70}, message_case{"", 0}}) {
    captured out;
    EXPECT_EQ(report_oracle_error({-1, c.message}, out.file()), 1);
    EXPECT_EQ(out.text(), heading + "\n" + c.message.substr(0, c.kept) + " \n");
  }
}

TEST(ReportOracleError, AMessageStopsAtItsNul) {
  captured out;
  report_oracle_error({-942, std::string("ORA-00942: table or view does not exist\0xxxx", 44)},
                      out.file());
  EXPECT_EQ(out.text(), heading + "\nORA-00942: table or view does not exist \n");
}

TEST(RunStatement, TwoFailuresGiveTwoReportsInTheirOrder) {
  runtime rt;  // no session: every statement but a CONNECT fails
  captured out;
  statement_result first = run(rt, statements::commit_load, {}, out.file());
  EXPECT_EQ(first.outcome, statement_outcome::failed);
  EXPECT_EQ(first.status.code, -1012);
  EXPECT_EQ(run(rt, statements::commit_release, {}, out.file()).outcome, statement_outcome::failed);
  const std::string report = heading + "\nORA-01012: not logged on \n";
  EXPECT_EQ(out.text(), report + report);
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
  captured out;
  EXPECT_EQ(run(rt, statements::source_connect, values, out.file()).outcome,
            statement_outcome::failed);
  EXPECT_EQ(asked, "u/p@sqlite:");
  EXPECT_FALSE(rt.has_session());
  EXPECT_EQ(out.text(), heading + "\nthe engine's own words \n");
}

TEST(RunStatement, ADocumentStatementWithoutItsBlockFailsBeforeTheEngine) {
  runtime rt;
  captured out;
  statement_result result =
      run(rt, statements::v4_document_content, {}, {.document = nullptr}, out.file()).result;
  EXPECT_EQ(result.outcome, statement_outcome::failed);
  EXPECT_NE(result.status.code, -1012) << "the runtime was not asked";
  EXPECT_TRUE(out.text().starts_with(heading)) << out.text();
}

}  // namespace
}  // namespace eulcp
