// Standard output that cannot be written: a full device, a pipe whose reader has gone. The run
// says so on standard error and ends with 1, and never reports as printed what did not reach
// the reader.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"
#include "test_support_posix.h"

namespace eulcp::testing {
namespace {

const std::string not_written = "The output could not be written\n";

void into_full_device() {
  ::dup2(::open("/dev/full", O_WRONLY), 1);
}

void into_pipe_without_reader() {
  int ends[2];
  if (::pipe(ends) != 0) ::_exit(125);
  ::close(ends[0]);
  ::dup2(ends[1], 1);
}

struct unwritable_case {
  const char* name;
  std::vector<std::string> extra;
  std::function<void()> prepare;
};
void PrintTo(const unwritable_case& c, std::ostream* os) {
  *os << c.name;
}

const unwritable_case unwritable_cases[] = {
    {"ListIntoAFullDevice", {"action=list"}, into_full_device},
    {"CsvListIntoAFullDevice", {"action=list", "-csv"}, into_full_device},
    {"ListIntoAPipeWithoutReader", {"action=list"}, into_pipe_without_reader},
    {"CsvListIntoAPipeWithoutReader", {"action=list", "-csv"}, into_pipe_without_reader},
    {"DumpIntoAFullDevice",
     {"action=dump", "workbook=Sales", "toschema=SCOTT", "file=wb"},
     into_full_device},
};

class UnwritableOutput : public ::testing::TestWithParam<unwritable_case> {};

TEST_P(UnwritableOutput, EndsWithOneAndSaysSo) {
  const unwritable_case& c = GetParam();
  scratch_dir dir;
  eul_file eul(dir / "src.db", eul_version::v4);
  eul.add_user(1, "SCOTT");
  // More rows than an output buffer holds, so that the list meets the fault while it prints.
  for (int i = 0; i < 300; ++i)
    eul.add_v4_document(10 + i, "Workbook number " + std::to_string(i), 1, "doc");
  eul.add_v4_document(5, "Sales", 1, "the document");
  std::vector<std::string> args{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db")};
  args.insert(args.end(), c.extra.begin(), c.extra.end());
  process_options options;
  options.working_directory = dir.path();

  process_result r = run_eulcp_prepared(args, options, c.prepare);

  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(r.err.ends_with(not_written)) << r.err;
  EXPECT_EQ(r.err.find(not_written), r.err.size() - not_written.size()) << "said more than once";
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableOutput, ::testing::ValuesIn(unwritable_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eulcp::testing
