// The dump's document reaches the disk before it takes the target's place, and the folder's new
// entry after: seen through a library preloaded into the program that records each fsync and
// rename, and that can make a flush fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "test_support_posix.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view dumping = "\nDumping Worksheet\n\n";

struct recorded_dump {
  scratch_dir dir;
  eul_file eul{dir / "src.db", eul_version::v4};
  fs::path out;

  recorded_dump() {
    eul.add_user(1, "SCOTT");
    eul.add_v4_document(10, "Sales", 1, every_byte_value(5000));
    fs::create_directory(dir / "out");
    out = fs::canonical(dir / "out");
  }

  process_result dump(const std::string& fail = "") const {
    process_options o;
    o.working_directory = dir.path();
    preload_library(o, "sync_recorder/libsync_recorder.so");
    o.environment["EULCP_SYNC_LOG"] = (dir / "sync.log").string();
    if (!fail.empty()) o.environment["EULCP_SYNC_FAIL"] = fail;
    return run_eulcp({"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"), "workbook=Sales",
                      "toschema=SCOTT", "file=out/wb", "action=dump"},
                     o);
  }

  // The recorded lines about the output folder, the hidden file's random letters as XXXXXXXX.
  std::vector<std::string> recorded() const {
    std::vector<std::string> lines;
    std::istringstream log(read_file(dir / "sync.log"));
    std::regex letters("\\.wb\\.eulcp-[a-z0-9]{8}");
    for (std::string line; std::getline(log, line);) {
      if (line.find(out.string()) == std::string::npos) continue;
      std::string shown = std::regex_replace(line, letters, ".wb.eulcp-XXXXXXXX");
      std::size_t at;
      while ((at = shown.find(out.string())) != std::string::npos)
        shown.replace(at, out.string().size(), "OUT");
      lines.push_back(shown);
    }
    return lines;
  }
};

TEST(DumpSync, FlushesTheFileBeforeTheRenameAndTheFolderAfter) {
  recorded_dump run;
  write_file(run.out / "wb", "an older workbook");

  process_result r = run.dump();

  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(read_file(run.out / "wb") == every_byte_value(5000));
  EXPECT_EQ(run.recorded(),
            (std::vector<std::string>{"fsync OUT/.wb.eulcp-XXXXXXXX",
                                      "rename OUT/.wb.eulcp-XXXXXXXX OUT/wb", "fsync OUT"}));
}

TEST(DumpSync, AFailedFlushOfTheFileLeavesItEmpty) {
  recorded_dump run;
  write_file(run.out / "wb", "an older workbook");

  process_result r = run.dump("file");

  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(text_after(r.out, dumping), "The output file could not be written\n");
  EXPECT_EQ(read_file(run.out / "wb"), "");
  EXPECT_EQ(names_in(run.out), std::vector<std::string>{"wb"});
}

// The document is in place, but a power cut could still take the rename back: the run says it.
TEST(DumpSync, AFailedFlushOfTheFolderIsReported) {
  recorded_dump run;

  process_result r = run.dump("folder");

  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(text_after(r.out, dumping), "The output file could not be written\n");
  EXPECT_EQ(names_in(run.out), std::vector<std::string>{"wb"});
}

}  // namespace
}  // namespace eulcp::testing
