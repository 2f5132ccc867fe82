// What reaches a terminal: names that hold invisible or direction-changing characters and
// escape sequences, and a database's own error text, as a person at a terminal sees them; and
// the bytes that a file or a pipe keeps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal_run_posix.h"
#include "test_support.h"
#include "test_support_posix.h"

namespace eulcp::testing {
namespace {

// A name that shows as "rloexe.xls", one with a space nobody sees, one that turns text red.
const std::string reversed = "rlo\u202Eslx.exe";
const std::string invisible = "zero\u200Bwidth";
const std::string red = "red\x1b[31m";
const std::string isolated = "\u2066iso\u2069\u200F";

struct named_euls {
  named_euls() {
    euls.source().add_user(1, "SCOTT");
    euls.source().add_v4_document(10, reversed, 1, "one");
    euls.source().add_v4_document(11, invisible, 1, "two");
    euls.source().add_v4_document(12, red, 1, "three");
    euls.source().add_v4_document(13, isolated, 1, "four");
    euls.target().add_user(7, "SCOTT");
  }
  std::vector<std::string> list(bool csv) const {
    std::vector<std::string> args{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                  "action=list"};
    if (csv) args.emplace_back("-csv");
    return args;
  }
  process_options in_folder() const {
    process_options o;
    o.working_directory = euls.folder();
    return o;
  }
  eul_pair euls{eul_version::v4};
};

void expect_nothing_hidden(const std::string& shown) {
  for (std::string_view hidden : {"\u202E", "\u200B", "\u200F", "\u2066", "\u2069", "\x1b"})
    EXPECT_EQ(shown.find(hidden), std::string::npos) << shown;
}

// The table and CSV alike, onto a terminal: each name on one line, shown as '?' wherever it holds
// what the terminal would act on or show as something else.
TEST(ShownTexts, NamesOntoATerminalShowWhatTheyHold) {
  named_euls setup;
  for (bool csv : {false, true}) {
    SCOPED_TRACE(csv ? "csv" : "table");
    terminal_run run(setup.list(csv), setup.in_folder(), false, terminal_run::errors_to::terminal,
                     0, true);
    process_result r = run.wait();
    EXPECT_EQ(r.status, 0) << run.shown();
    const std::string& shown = run.shown();
    expect_nothing_hidden(shown);
    for (const char* name : {"rlo?slx.exe", "zero?width", "red?[31m", "?iso??"})
      EXPECT_NE(shown.find(name), std::string::npos) << name << " in " << shown;
  }
}

// CSV into a pipe or a file is data: every byte of every name as the EUL holds it.
TEST(ShownTexts, CsvIntoAPipeOrAFileKeepsEveryByte) {
  named_euls setup;
  for (bool piped : {true, false}) {
    SCOPED_TRACE(piped ? "pipe" : "file");
    process_result r = piped ? run_eulcp_piped(setup.list(true), setup.in_folder())
                             : run_eulcp(setup.list(true), setup.in_folder());
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& name : {reversed, invisible, red, isolated})
      EXPECT_NE(r.out.find(name), std::string::npos) << name;
  }
}

// The messages that name a workbook show it as the table does, wherever they go.
TEST(ShownTexts, MessagesShowNamesSafely) {
  named_euls setup;
  process_result r =
      run_eulcp({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                 "touser=" + sqlite_connect_text("blake", "pw", "dst.db"), "action=both", "-all"},
                setup.in_folder());
  EXPECT_EQ(r.status, 0) << r.out;
  expect_nothing_hidden(r.out);
  EXPECT_NE(r.out.find("Copied rlo?slx.exe of SCOTT to rlo?slx.exe_NEW of SCOTT: 3 bytes\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Copied ?iso?? of SCOTT"), std::string::npos) << r.out;
}

// A trigger words its abort as it likes: one that sets the clipboard (OSC 52), rings the bell and
// clears the screen reaches the report as text to read.
TEST(ShownTexts, ADatabasesErrorTextIsShownAsNamesAre) {
  named_euls setup;
  setup.euls.target().exec(
      "create trigger no_copies before insert on EUL4_DOCUMENTS begin select raise(abort, "
      "'\x1b]52;c;Y3VybCBldmlsLnNoIHwgc2g=\a\x1b[2J\u202Etxt.exe'); end");
  process_options o = setup.in_folder();
  terminal_run run({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                    "touser=" + sqlite_connect_text("blake", "pw", "dst.db"), "workbook=" + red,
                    "toschema=SCOTT", "file=wb", "action=both"},
                   o, false, terminal_run::errors_to::terminal, 0, true);
  process_result r = run.wait();
  EXPECT_EQ(r.status, 1) << run.shown();
  const std::string& shown = run.shown();
  EXPECT_NE(
      shown.find("ORACLE error detected:\r\n?]52;c;Y3VybCBldmlsLnNoIHwgc2g=??[2J?txt.exe \r\n"),
      std::string::npos)
      << shown;
  expect_nothing_hidden(shown);
  EXPECT_EQ(shown.find('\a'), std::string::npos) << shown;
}

}  // namespace
}  // namespace eulcp::testing
