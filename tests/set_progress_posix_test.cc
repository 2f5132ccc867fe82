// The progress line of a set as a person at a terminal sees it: drawn on standard error when
// that is a terminal, the names shown safely, and gone at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal_run_posix.h"
#include "test_support.h"
#include "transfer/text/terminal_text.h"

namespace eulcp::testing {
namespace {

// What a line of the terminal shows once every carriage return has sent the cursor back to its
// start and the characters after it have been written over what stood there, each in as many
// columns as it takes (a wide one leaves an empty column after it).
std::string line_shown(std::string_view written) {
  std::vector<std::string> cells;
  std::size_t column = 0;
  for (std::size_t i = 0; i < written.size();) {
    if (written[i] == '\r') {
      column = 0;
      ++i;
      continue;
    }
    auto lead = static_cast<unsigned char>(written[i]);
    std::size_t length = lead < 0xc0 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    std::string ch(written.substr(i, length));
    i += length;
    std::size_t w = display_width(ch);
    for (std::size_t k = 0; k < w; ++k, ++column) {
      if (column >= cells.size()) cells.resize(column + 1);
      cells[column] = k == 0 ? ch : "";
    }
  }
  std::string line;
  for (const std::string& cell : cells) line += cell;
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

// However long the name, each state of the line fits the terminal and leaves its last column
// free, so the terminal never wraps it and each redraw lands on the one line. The name is cut
// after a whole character, wide ones and C1 controls included.
TEST(SetProgress, FitsTheTerminalsWidth) {
  eul_pair euls{eul_version::v4};
  euls.source().add_user(1, "SCOTT");
  const std::string wide = "\xe6\x9d\xb1\xe4\xba\xac";  // two characters of two columns each
  std::string name;
  for (int i = 0; i < 12; ++i) name += "R\xc3\xa9sum\xc3\xa9 " + wide + "\xc2\x9b";
  euls.source().add_v4_document(10, name, 1, every_byte_value(3000));
  euls.source().add_v4_document(11, "A" + name, 1, "second");
  euls.target().add_user(7, "SCOTT");
  for (unsigned short columns : {40, 41, 72, 200}) {
    SCOPED_TRACE(columns);
    process_options options;
    options.working_directory = euls.folder();
    terminal_run run(
        {"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
         "touser=" + sqlite_connect_text("blake", "pw", "dst.db"), "action=both", "-all"},
        options, false, terminal_run::errors_to::terminal, columns);
    process_result r = run.wait();
    EXPECT_EQ(r.status, 0) << r.out;
    const std::string& shown = run.shown();
    EXPECT_EQ(shown.find("\xc2\x9b"), std::string::npos) << "a C1 control reached the terminal";
    EXPECT_EQ(shown.find('\n'), std::string::npos) << "the line moved on";
    std::size_t cut = 0;
    for (std::size_t from = 0; from < shown.size();) {
      std::size_t to = std::min(shown.find('\r', from), shown.size());
      std::string state = shown.substr(from, to - from);
      EXPECT_LT(display_width(state), columns) << state;
      std::string no_spaces = state.substr(0, state.find_last_not_of(' ') + 1);
      if (no_spaces.ends_with("...")) ++cut;
      from = to + 1;
    }
    if (columns < 200) {
      EXPECT_GT(cut, 0u) << shown;
    }
    EXPECT_EQ(line_shown(shown).find_first_not_of(' '), std::string::npos) << shown;
  }
}

}  // namespace
}  // namespace eulcp::testing
