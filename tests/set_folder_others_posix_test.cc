// A set's dump into a folder that other users may write beside: one who swaps the hidden folder
// for a link at the worst moments, seen through a library preloaded into the program; a parent
// folder of another user's that its group may write; flushes that fail; running out of
// descriptors; a pre-made folder of the administrator's.
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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
const std::string dumped =
    "Dumped Budget of SCOTT: 6 bytes to SCOTT/Budget.dis\n"
    "Dumped Sales of SCOTT: 5000 bytes to SCOTT/Sales.dis\n";
const std::string not_written = "The folder was not written: no workbook was dumped\n";

mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

struct two_workbooks {
  two_workbooks() {
    euls.source().add_user(1, "SCOTT");
    euls.source().add_v4_document(10, "Sales", 1, every_byte_value(5000));
    euls.source().add_v4_document(11, "Budget", 1, "budget");
  }

  // dump -all into `folder`, with the library `preload` (beside the test program) preloaded.
  process_result dump(const std::string& folder, const std::string& preload = "",
                      std::map<std::string, std::string> environment = {},
                      const std::function<void()>& prepare = nullptr) const {
    process_options o;
    o.working_directory = euls.folder();
    o.environment = std::move(environment);
    if (!preload.empty()) {
      preload_library(o, preload);
    }
    std::vector<std::string> args{"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
                                  "action=dump", "-all", "file=" + folder};
    return prepare ? run_eulcp_prepared(args, o, prepare) : run_eulcp(args, o);
  }

  // The names in the EULs' folder that a dump leaves beside its folder: none.
  std::vector<std::string> hidden_names(const fs::path& in) const {
    std::vector<std::string> hidden;
    for (const std::string& name : names_in(in))
      if (name.find(".eulcp-") != std::string::npos) hidden.push_back(name);
    return hidden;
  }

  eul_pair euls{eul_version::v4};
};

constexpr const char* intruder = "folder_intruder/libfolder_intruder.so";

struct intrusion_case {
  const char* at;
  std::string says;            // after the heading
  const char* left_at_folder;  // what the intruder's link leaves at FOLDER
};
void PrintTo(const intrusion_case& c, std::ostream* os) {
  *os << c.at;
}

class SetFolderIntruder : public ::testing::TestWithParam<intrusion_case>, public two_workbooks {};

// The victim's private folder, which the link points at, is left as it was: nothing is written
// through the link, and nothing is removed through it either.
TEST_P(SetFolderIntruder, RefusesAndWritesNothingThroughTheLink) {
  const intrusion_case& c = GetParam();
  fs::path victim = euls / "private";
  fs::create_directory(victim);
  write_file(victim / "diary.txt", "mine");
  ASSERT_EQ(::chmod(victim.c_str(), 0700), 0);
  process_result r = dump(
      "backup", intruder,
      {{"EULCP_INTRUDER_AT", c.at}, {"EULCP_INTRUDER_LINK_TO", fs::absolute(victim).string()}});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, dumping), c.says);
  EXPECT_EQ(tree(victim), std::vector<std::string>{"diary.txt = mine"});
  EXPECT_EQ(mode_of(victim), 0700u);
  EXPECT_EQ(fs::is_symlink(euls / "backup"), std::string(c.left_at_folder) == "link");
  // The folder that was moved aside holds nothing of the set any more.
  for (const std::string& name : hidden_names(euls.folder()))
    if (name.ends_with(".aside")) {
      EXPECT_TRUE(names_in(euls / name).empty()) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, SetFolderIntruder,
    ::testing::Values(
        intrusion_case{"mkdir",
                       "The output folder backup was changed by someone else\n" + not_written,
                       "nothing"},
        intrusion_case{
            "rename",
            dumped + "The output folder backup was changed by someone else\n" + not_written,
            "link"}),
    [](const auto& info) { return std::string(info.param.at); });

// A user made only for the test, removed again with everything of theirs.
class throwaway_user {
 public:
  throwaway_user() {
    name_ = "eulcpt" + std::to_string(::getpid() % 100000);
    made_ = std::system(
                ("useradd --no-create-home --user-group " + name_ + " 2>/dev/null").c_str()) == 0;
  }
  ~throwaway_user() {
    if (made_) std::system(("userdel " + name_ + " 2>/dev/null").c_str());
  }
  bool made() const { return made_; }
  const std::string& name() const { return name_; }

 private:
  std::string name_;
  bool made_ = false;
};

// The parent folder is another user's, and its group may write there without the sticky bit that
// would keep them from renaming what root made: the set is written whole, root's own, or refused
// when the hidden folder is swapped.
TEST(SetFolderSharedParent, AGroupWritableParentOfAnotherUserStaysSafe) {
  if (::geteuid() != 0) GTEST_SKIP() << "making a throwaway user needs root";
  throwaway_user other;
  if (!other.made()) GTEST_SKIP() << "useradd could not make a throwaway user";
  two_workbooks setup;
  fs::path shared = setup.euls / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(
      std::system(("chown " + other.name() + ":" + other.name() + " " + shared.string()).c_str()),
      0);
  ASSERT_EQ(::chmod(shared.c_str(), 0775), 0);

  process_result r = setup.dump("shared/backup");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, dumping), dumped + "2 workbooks dumped\n");
  struct stat st {};
  ASSERT_EQ(::lstat((shared / "backup").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(names_in(shared / "backup"),
            (std::vector<std::string>{"SCOTT", "shares.csv", "workbooks.csv"}));

  fs::path victim = setup.euls / "root_only";
  fs::create_directory(victim);
  ASSERT_EQ(::chmod(victim.c_str(), 0700), 0);
  for (const char* at : {"mkdir", "rename"}) {
    SCOPED_TRACE(at);
    r = setup.dump(
        "shared/again", intruder,
        {{"EULCP_INTRUDER_AT", at}, {"EULCP_INTRUDER_LINK_TO", fs::absolute(victim).string()}});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("The output folder shared/again was changed by someone else\n"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(names_in(victim).empty());
    EXPECT_EQ(mode_of(victim), 0700u);
    fs::remove(shared / "again");
  }
  fs::remove_all(shared);  // before the user goes
}

// With too few descriptors the run fails somewhere along the way, or succeeds; it never leaves
// its hidden folder behind.
TEST(SetFolderDescriptors, NoHiddenFolderIsLeftWhateverTheLimit) {
  two_workbooks setup;
  for (rlim_t limit = 5; limit <= 12; ++limit) {
    SCOPED_TRACE("ulimit -n " + std::to_string(limit));
    std::string folder = "set" + std::to_string(limit);
    process_result r = setup.dump(folder, "", {}, [limit] {
      rlimit l{limit, limit};
      ::setrlimit(RLIMIT_NOFILE, &l);
    });
    EXPECT_EQ(setup.hidden_names(setup.euls.folder()), std::vector<std::string>{}) << r.out;
    if (r.status == 0) {
      EXPECT_EQ(names_in(setup.euls / folder),
                (std::vector<std::string>{"SCOTT", "shares.csv", "workbooks.csv"}));
    } else {
      EXPECT_EQ(r.status, 1) << r.out;
      EXPECT_FALSE(fs::exists(setup.euls / folder)) << r.out;
      EXPECT_EQ(r.out.find(" could not be removed"), std::string::npos) << r.out;
    }
  }
}

constexpr const char* recorder = "sync_recorder/libsync_recorder.so";

// What the recorder saw happen to the set's folder, the hidden folder's random letters as
// XXXXXXXX and the EULs' folder as DIR where the program named it by its full path.
std::vector<std::string> recorded(const two_workbooks& setup, const fs::path& log) {
  std::vector<std::string> lines;
  std::istringstream in(read_file(log));
  std::string dir = fs::canonical(setup.euls.folder()).string();
  std::regex letters("\\.eulcp-[a-z0-9]{8}");
  for (std::string line; std::getline(in, line);) {
    if (line.find(dir) == std::string::npos && line.find("backup") == std::string::npos) continue;
    std::string shown = std::regex_replace(line, letters, ".eulcp-XXXXXXXX");
    for (std::size_t at; (at = shown.find(dir)) != std::string::npos;)
      shown.replace(at, dir.size(), "DIR");
    lines.push_back(shown);
  }
  return lines;
}

// workbooks.csv takes its name only once every workbook file is on the disk: a hidden folder that
// a kill or a power cut leaves is never a complete set.
TEST(SetFolderOrder, TheManifestComesLastAndTheParentIsFlushedAfterTheRename) {
  two_workbooks setup;
  fs::path log = setup.euls / "sync.log";
  process_result r = setup.dump("backup", recorder, {{"EULCP_SYNC_LOG", log.string()}});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string hidden = "DIR/.backup.eulcp-XXXXXXXX";
  EXPECT_EQ(recorded(setup, log),
            (std::vector<std::string>{
                "syncfs " + hidden, "fsync " + hidden + "/SCOTT",
                "rename " + hidden + "/.workbooks.csv " + hidden + "/workbooks.csv",
                "fsync " + hidden, "rename ./.backup.eulcp-XXXXXXXX backup", "fsync DIR"}));
}

// The set is in place, but a power cut could still take the rename back: the run says so.
TEST(SetFolderOrder, AFailedFlushOfTheParentAfterTheRenameIsAFailure) {
  two_workbooks setup;
  process_result r = setup.dump("backup", recorder,
                                {{"EULCP_SYNC_LOG", (setup.euls / "sync.log").string()},
                                 {"EULCP_SYNC_FAIL", "folder-after-rename"}});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(text_after(r.out, dumping),
            dumped + "The folder backup is in place but could not be flushed to the disk\n");
  EXPECT_EQ(names_in(setup.euls / "backup"),
            (std::vector<std::string>{"SCOTT", "shares.csv", "workbooks.csv"}));
}

// A pre-made empty folder of the administrator's, set-group-ID for a team: it keeps its bits and
// its group, and what is inside gets the group and the umask's bits.
TEST(SetFolderPremade, KeepsItsBitsAndGroup) {
  two_workbooks setup;
  gid_t team = ::getegid();
  if (::geteuid() == 0) {
    team = 4242;  // root may give any group
  } else {
    std::vector<gid_t> groups(64);
    int n = ::getgroups(static_cast<int>(groups.size()), groups.data());
    for (int i = 0; i < n; ++i)
      if (groups[static_cast<std::size_t>(i)] != ::getegid())
        team = groups[static_cast<std::size_t>(i)];
    if (team == ::getegid()) GTEST_SKIP() << "the user belongs to no second group";
  }
  fs::path backup = setup.euls / "backup";
  fs::create_directory(backup);
  ASSERT_EQ(::chown(backup.c_str(), static_cast<uid_t>(-1), team), 0);
  ASSERT_EQ(::chmod(backup.c_str(), 02770), 0);
  process_result r = setup.dump("backup", "", {}, [] { ::umask(027); });
  ASSERT_EQ(r.status, 0) << r.out;
  struct stat st {};
  for (const char* inside : {"", "SCOTT", "SCOTT/Sales.dis", "workbooks.csv", "shares.csv"}) {
    SCOPED_TRACE(inside);
    fs::path p = *inside ? backup / inside : backup;
    ASSERT_EQ(::lstat(p.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, team);
    mode_t expected = *inside == '\0' ? 02770 : S_ISDIR(st.st_mode) ? 02750 : 0640;
    EXPECT_EQ(st.st_mode & 07777, expected);
  }
}

}  // namespace
}  // namespace eulcp::testing
