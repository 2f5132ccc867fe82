// The progress line of a set as a person at a terminal sees it: drawn on standard error when
// that is a terminal, the names shown safely, and gone at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal_run_posix.h"
#include "test_support.h"

namespace eulcp::testing {
namespace {

// What a line of the terminal shows once every carriage return has sent the cursor back to its
// start and the characters after it have been written over what stood there.
std::string line_shown(std::string_view written) {
  std::string line;
  std::size_t column = 0;
  for (char c : written) {
    if (c == '\r') {
      column = 0;
      continue;
    }
    if (column < line.size())
      line[column] = c;
    else
      line.push_back(c);
    ++column;
  }
  return line;
}

struct progress_euls {
  progress_euls() {
    euls.source().add_user(1, "SCOTT");
    euls.source().add_v4_document(10, "Sales", 1, every_byte_value(4097));
    euls.source().add_v4_document(11, "Budget", 1, "budget");
    euls.source().add_v4_document(12, "Zz\x1b[2J\nname", 1, "evil");
    euls.target().add_user(7, "SCOTT");
  }
  std::vector<std::string> both() const {
    return {"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
            "touser=" + sqlite_connect_text("blake", "pw", "dst.db"), "action=both", "-all"};
  }
  eul_pair euls{eul_version::v4};
};

TEST(SetProgress, IsDrawnOnATerminalAndClearedAtTheEnd) {
  progress_euls setup;
  process_options options;
  options.working_directory = setup.euls.folder();
  terminal_run run(setup.both(), options, false, terminal_run::errors_to::terminal);
  process_result r = run.wait();
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string& shown = run.shown();
  // The first and the last state of the set, each drawn in place over the line, control
  // characters in a name shown as '?'.
  EXPECT_NE(shown.find("\r0 of 3 workbooks, 0 bytes: Budget"), std::string::npos) << shown;
  EXPECT_NE(shown.find("3 of 3 workbooks, 4107 bytes: Zz?[2J?name"), std::string::npos) << shown;
  EXPECT_EQ(shown.find('\x1b'), std::string::npos) << "an escape reached the terminal";
  EXPECT_EQ(shown.find('\n'), std::string::npos) << "the line moved on";
  // Cleared: the terminal's line shows nothing at the end.
  EXPECT_EQ(line_shown(shown).find_first_not_of(' '), std::string::npos) << shown;
  // Standard output, a file here, has the lines of the copies and nothing of the progress.
  EXPECT_TRUE(r.out.ends_with("3 workbooks copied\n")) << r.out;
  EXPECT_EQ(r.out.find(" of 3 workbooks"), std::string::npos) << r.out;
}

TEST(SetProgress, IsNotDrawnWhenStandardErrorIsNoTerminal) {
  progress_euls setup;
  process_options options;
  options.working_directory = setup.euls.folder();
  // The terminal is standard input only.
  terminal_run run(setup.both(), options, true, terminal_run::errors_to::file);
  process_result r = run.wait();
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(run.shown(), "");
}

}  // namespace
}  // namespace eulcp::testing
