// Faults at the edges of the dump's file: a pipe whose reader goes away, names near the longest
// a folder takes, links that point where no file is yet.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

const std::string dumping =
    "\nConnected to EUL for DOWNLOAD as user: scott\n\n\nDumping Worksheet\n\n";
const std::string not_written = "The output file could not be written\n";
const std::string not_opened = "The output file was not opened\n";

struct file_fault {
  const char* name;
  // Makes what the case needs in the folder; gives the file= value.
  std::function<std::string(const fs::path& folder)> prepare;
  int status;
  std::string printed;  // after the dump's heading
  // The folder afterwards, each name with the file it holds or the link it is.
  std::vector<std::string> folder_after;
  std::string on_standard_error = {};
};

void PrintTo(const file_fault& c, std::ostream* os) {
  *os << c.name;
}

const std::string document = every_byte_value(1000000);  // more than any pipe holds
std::string long_name(std::size_t n) {
  return std::string(n, 'w');
}

// Every name below the folder: a link as "name -> target", a file as "name = its size".
std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> all;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    std::string line = e.path().lexically_relative(folder).string();
    if (e.is_symlink())
      line += " -> " + fs::read_symlink(e.path()).string();
    else if (e.is_regular_file())
      line += " = " + std::to_string(e.file_size());
    all.push_back(line);
  }
  std::sort(all.begin(), all.end());
  return all;
}

std::string with_size(const std::string& name) {
  return name + " = " + std::to_string(document.size());
}

// The reader reads one chunk and goes.
std::string pipe_that_closes(const fs::path& folder) {
  fs::path fifo = folder / "wb";
  if (::mkfifo(fifo.c_str(), 0600) != 0) return "mkfifo failed";
  std::thread([fifo] {
    int reader = ::open(fifo.c_str(), O_RDONLY);
    char chunk[4096];
    ssize_t ignored = ::read(reader, chunk, sizeof chunk);
    (void)ignored;
    ::close(reader);
  }).detach();
  return "wb";
}

std::string link_to(const fs::path& folder, const std::string& target) {
  fs::create_directory(folder / "elsewhere");
  fs::create_symlink(target, folder / "wb");
  return "wb";
}

const file_fault file_faults[] = {
    {"PipeWhoseReaderGoes", pipe_that_closes, 1, not_written, {"src.db = 0", "wb"}},
    {"NameOf240",
     [](const fs::path&) { return long_name(240); },
     0,
     "",
     {with_size(long_name(240)), "src.db = 0"}},
    {"NameOf250",
     [](const fs::path&) { return long_name(250); },
     0,
     "",
     {with_size(long_name(250)), "src.db = 0"}},
    {"NameOf255",
     [](const fs::path&) { return long_name(255); },
     0,
     "",
     {with_size(long_name(255)), "src.db = 0"}},
    {"NameOf255InAFolder",
     [](const fs::path& folder) {
       fs::create_directory(folder / "sub");
       return "sub/" + long_name(255);
     },
     0,
     "",
     {"src.db = 0", "sub", with_size("sub/" + long_name(255))}},
    {"DanglingLink",
     [](const fs::path& f) { return link_to(f, "elsewhere/new"); },
     0,
     "",
     {"elsewhere", with_size("elsewhere/new"), "src.db = 0", "wb -> elsewhere/new"}},
    {"DanglingLinkThroughALink",
     [](const fs::path& f) {
       fs::create_symlink("elsewhere/second", f / "first");
       std::string wb = link_to(f, "first");
       fs::create_symlink("new", f / "elsewhere" / "second");
       return wb;
     },
     0,
     "",
     {"elsewhere", with_size("elsewhere/new"), "elsewhere/second -> new",
      "first -> elsewhere/second", "src.db = 0", "wb -> first"}},
    {"DanglingLinkIntoAMissingFolder",
     [](const fs::path& f) { return link_to(f, "nowhere/new"); },
     1,
     not_opened,
     {"elsewhere", "src.db = 0", "wb -> nowhere/new"},
     "wb: No such file or directory\n"},
};

class DumpFileFault : public ::testing::TestWithParam<file_fault> {};

TEST_P(DumpFileFault, EndsAsDecidedWithEveryMessagePrinted) {
  const file_fault& c = GetParam();
  scratch_dir dir;
  {
    eul_file eul(dir / "src.db", eul_version::v4);
    eul.add_user(1, "SCOTT");
    eul.add_v4_document(10, "Sales", 1, document);
  }
  std::string file = c.prepare(dir.path());
  process_options options;
  options.working_directory = dir.path();

  process_result r = run_eulcp({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                "workbook=Sales", "toschema=SCOTT", "file=" + file, "action=dump"},
                               options);

  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  EXPECT_TRUE(r.out.starts_with("\n\nv0.98 ")) << r.out;  // the banner was not lost
  EXPECT_EQ(after_banner(r.out), dumping + c.printed);
  EXPECT_EQ(r.err, c.on_standard_error);
  std::vector<std::string> after = listing(dir.path());
  // The EUL's size is of no interest here.
  for (std::string& line : after)
    if (line.starts_with("src.db = ")) line = "src.db = 0";
  std::vector<std::string> expected = c.folder_after;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(after, expected);
  for (const std::string& line : c.folder_after) {
    std::size_t at = line.find(" = ");
    if (at != std::string::npos && !line.starts_with("src.db")) {
      EXPECT_TRUE(read_file(dir / line.substr(0, at)) == document) << line;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DumpFileFault, ::testing::ValuesIn(file_faults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace eulcp::testing
