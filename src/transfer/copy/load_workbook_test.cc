#include "transfer/copy/load_workbook.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp {
namespace {

// The load says nothing itself: what went wrong comes back, in the order it was found and each
// line with its stream, for the run to print; the lines that are no failure go through the
// output it was handed.
TEST(LoadWorkbookReport, AFileThatIsNotThereComesBackInsteadOfBeingPrinted) {
  testing::scratch_dir dir;
  std::string missing = testing::utf8(dir / "no such file");
  runtime rt;
  logon connect;
  std::vector<std::string> said;
  run_output out;
  out.say = [&](const message& m) { said.push_back(m.text); };
  transfer_result r;
  std::string printed =
      testing::printed([&] { r = load_workbook(rt, {}, connect, missing, {}, out); });
  EXPECT_EQ(printed, "");
  EXPECT_TRUE(said.empty());
  EXPECT_EQ(r.outcome, transfer_result::failed);
  ASSERT_EQ(r.problems.size(), 2u);
  EXPECT_EQ(r.problems[0].to, message::stream::errors);
  EXPECT_EQ(r.problems[0].text,
            "Problem getting information: " + testing::missing_file_reason() + "\n");
  EXPECT_EQ(r.problems[1].to, message::stream::notes);
  EXPECT_EQ(r.problems[1].text, "unable to open " + missing + "\n");
}

}  // namespace
}  // namespace eulcp
