// A server's error text is the server's words, and a procedure's RAISE_APPLICATION_ERROR words it
// as its author likes: it reaches the report as a name does, nothing in it acting on a terminal.
#include <gtest/gtest.h>

#include "oracle_standin.h"

namespace eulcp::testing {
namespace {

TEST(OracleErrorText, ARaisedTextIsShownAsNamesAre) {
  // Sets the clipboard (OSC 52), rings the bell, clears the screen, turns the text around.
  standin_client client(
      "when upper(EU_USERNAME)\nerror 20001 ORA-20001: \x1b]52;c;ZXZpbA==\a\x1b[2J\u202Edone\n");
  process_result r = client.run({"fromuser=scott/tiger@orcl", "workbook=Sales", "toschema=SCOTT",
                                 "file=" + utf8(client / "wb"), "action=dump"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.out.ends_with(oracle_report("ORA-20001: ?]52;c;ZXZpbA==??[2J?done"))) << r.out;
}

}  // namespace
}  // namespace eulcp::testing
