#include "db/run_statement.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "db/sqlca.h"
#include "test_support.h"

namespace eulcp {
namespace {

using captured = testing::captured_output;

const std::string heading = "\nORACLE error detected:";

TEST(ReportOracleError, AFullMessageIsCutAtSeventyAndNothingBehindIsRead) {
  sqlca ca;
  std::memset(ca.sqlerrm.sqlerrmc, 'm', sizeof ca.sqlerrm.sqlerrmc);  // no NUL anywhere
  captured out;
  EXPECT_EQ(report_oracle_error(ca, out.file()), 1);
  // sqlerrp ("NOT SET ") follows sqlerrmc directly and must not show.
  EXPECT_EQ(out.text(), heading + "\n" + std::string(70, 'm') + " \n");
}

TEST(ReportOracleError, AShorterMessageStopsAtItsNul) {
  sqlca ca;
  std::memset(ca.sqlerrm.sqlerrmc, 'x', sizeof ca.sqlerrm.sqlerrmc);
  std::memcpy(ca.sqlerrm.sqlerrmc, "ORA-00942: table or view does not exist", 40);  // NUL included
  captured out;
  report_oracle_error(ca, out.file());
  EXPECT_EQ(out.text(), heading + "\nORA-00942: table or view does not exist \n");
}

TEST(Sqlca, StartsAsTheClientExpectsIt) {
  sqlca ca;
  EXPECT_EQ(std::string(ca.sqlcaid, 8), "SQLCA   ");
  EXPECT_EQ(ca.sqlabc, 136);
  EXPECT_EQ(std::string(ca.sqlerrp, 8), "NOT SET ");
  EXPECT_EQ(ca.sqlcode, 0);
}

TEST(Sqlca, KeepsSeventyCharactersOfAMessageAndANulBehindAShorterOne) {
  struct message_case {
    std::string message;
    std::size_t kept;
  };
  for (const message_case& c :
       {message_case{std::string(69, 'a'), 69}, message_case{std::string(70, 'b'), 70},
        message_case{std::string(200, 'c'), 70}, message_case{"", 0}}) {
    sqlca ca;
    std::memset(ca.sqlerrm.sqlerrmc, '?', sizeof ca.sqlerrm.sqlerrmc);
    set_sqlca(ca, -1, c.message);
    EXPECT_EQ(ca.sqlcode, -1);
    EXPECT_EQ(ca.sqlerrm.sqlerrml, c.kept);
    EXPECT_EQ(std::string(ca.sqlerrm.sqlerrmc, c.kept), c.message.substr(0, c.kept));
    if (c.kept < 70) {
      EXPECT_EQ(ca.sqlerrm.sqlerrmc[c.kept], '\0') << c.message.size();
    }
    EXPECT_EQ(std::string(ca.sqlerrp, 8), "NOT SET ");
  }
}

TEST(RunStatement, TwoFailuresGiveTwoReportsInTheirOrder) {
  runtime rt;  // no session: every statement but a CONNECT fails
  host_values values;
  captured out;
  EXPECT_EQ(run_statement(rt, values, stmt::commit_load, out.file()), statement_outcome::failed);
  EXPECT_EQ(values.ca.sqlcode, -1012);
  EXPECT_EQ(run_statement(rt, values, stmt::commit_release, out.file()), statement_outcome::failed);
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
  host_values values;
  values.connect_string.assign("u/p@sqlite:");
  captured out;
  EXPECT_EQ(run_statement(rt, values, stmt::source_connect, out.file()), statement_outcome::failed);
  EXPECT_EQ(asked, "u/p@sqlite:");
  EXPECT_FALSE(rt.has_session());
  EXPECT_EQ(out.text(), heading + "\nthe engine's own words \n");
}

TEST(RunStatement, ADocumentStatementWithoutItsBlockFailsBeforeTheEngine) {
  runtime rt;
  host_values values;
  captured out;
  EXPECT_EQ(run_statement(rt, values, stmt::v4_document_content, out.file()),
            statement_outcome::failed);
  EXPECT_NE(values.ca.sqlcode, -1012) << "the runtime was not asked";
  EXPECT_TRUE(out.text().starts_with(heading)) << out.text();
}

}  // namespace
}  // namespace eulcp
