#include "transfer/sets/set_progress.h"

#include <gtest/gtest.h>

#include <string>

namespace eulcp {
namespace {

// A terminal of 40 columns that keeps what reaches it.
struct recording_terminal {
  std::string shown;
  progress_terminal terminal{.shown = true,
                             .shares_line = true,
                             .columns = [] { return std::size_t{40}; },
                             .write = [this](std::string_view text) { shown.append(text); }};
};

// The line reaches the terminal through what the run handed down, and is cleared at the end.
TEST(SetProgressOutput, IsDrawnThroughTheTerminalItIsHanded) {
  recording_terminal t;
  {
    set_progress progress(t.terminal, 2);
    progress.begin("Budget");
    progress.done(10);
  }
  EXPECT_EQ(t.shown,
            "\r0 of 2 workbooks, 0 bytes: Budget"
            "\r                                 \r");
}

// Where a set fails, the line is cleared in the report's order: the run prints the failure's
// lines before the clearing, as they were found before it.
TEST(SetProgressOutput, AFailureClearsItBehindWhatWentWrong) {
  recording_terminal t;
  report problems{{message::stream::notes, "\nORACLE error detected:\nORA-20001: refused \n"}};
  {
    set_progress progress(t.terminal, 2);
    progress.begin("Budget");
    progress.clear_into(problems);
    problems.push_back({message::stream::notes, "The run was rolled back\n"});
  }
  EXPECT_EQ(t.shown, "\r0 of 2 workbooks, 0 bytes: Budget") << "cleared by its report, not again";
  ASSERT_EQ(problems.size(), 3u);
  EXPECT_EQ(problems[1].to, message::stream::errors);
  EXPECT_EQ(problems[1].text, "\r" + std::string(33, ' ') + "\r");
}

TEST(SetProgressOutput, IsNotDrawnWhereNoTerminalIsShown) {
  recording_terminal t;
  t.terminal.shown = false;
  report problems;
  {
    set_progress progress(t.terminal, 1);
    progress.begin("Budget");
    progress.done(10);
    progress.clear_into(problems);
  }
  EXPECT_EQ(t.shown, "");
  EXPECT_TRUE(problems.empty());
}

}  // namespace
}  // namespace eulcp
