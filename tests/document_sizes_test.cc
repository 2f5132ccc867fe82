// Documents of every size through every action, single and in sets, with -verify: each copy is
// compared with its source by its SHA-256, never whole in memory, and the peak memory of each run
// is read from the process.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/digest.h"
#include "test_support.h"
#include "transfer/folder/sha256_text.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t piece = 256 * 1024;
constexpr std::int64_t mib = 1024;  // in KiB, as the peak is read
// What a run may hold whatever its document: the goal for a document of 1 GB.
constexpr std::int64_t most_peak_kib = 32 * mib;

// Bytes that differ from piece to piece and place to place, so that a piece out of its place,
// lost or repeated changes the digest.
class pattern {
 public:
  unsigned char next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<unsigned char>(state_ >> 56);
  }

 private:
  std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// Writes `bytes` of the pattern to `p` a megabyte at a time; their SHA-256 as hex.
std::string write_pattern(const fs::path& p, std::int64_t bytes) {
  std::ofstream out(p, std::ios::binary);
  platform::sha256_digest digest;
  pattern source;
  std::vector<unsigned char> chunk(1 << 20);
  for (std::int64_t left = bytes; left > 0;) {
    std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(left, 1 << 20));
    for (std::size_t i = 0; i < n; ++i) chunk[i] = source.next();
    out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(n));
    EXPECT_TRUE(digest.update(chunk.data(), n));
    left -= static_cast<std::int64_t>(n);
  }
  std::array<unsigned char, 32> value{};
  EXPECT_TRUE(digest.finish(value));
  return hex_of(value);
}

// The SHA-256 of a file as hex, read a megabyte at a time; empty when it cannot be read.
std::string sha256_of_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return "";
  platform::sha256_digest digest;
  std::vector<char> chunk(1 << 20);
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    digest.update(reinterpret_cast<const unsigned char*>(chunk.data()),
                  static_cast<std::size_t>(in.gcount()));
  }
  std::array<unsigned char, 32> value{};
  digest.finish(value);
  return hex_of(value);
}

// The record of workbooks.csv that names `file`, split at its commas (no field here is quoted).
std::vector<std::string> manifest_record(const fs::path& folder, std::string_view file) {
  std::ifstream in(folder / "workbooks.csv", std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with(std::string(file) + ",")) continue;
    if (line.ends_with("\r")) line.pop_back();
    std::vector<std::string> fields(1);
    for (char c : line) {
      if (c == ',')
        fields.emplace_back();
      else
        fields.back().push_back(c);
    }
    return fields;
  }
  return {};
}

// The indexes on expressions keep SQLite from writing a blob in pieces: an EUL without them
// takes its documents in pieces too, one with them (as schema/ makes them) whole.
enum class target_eul { as_made, without_expression_indexes };

void PrintTo(target_eul t, std::ostream* os) {
  *os << (t == target_eul::as_made ? "as made" : "without expression indexes");
}

void drop_expression_indexes(eul_file& eul) {
  eul.exec("drop index EUL4_DOC_UPPER_TRIM_NAME_I");
  eul.exec("drop index EUL4_DOC_UPPER_NAME_I");
}

// Four embedded EULs in one folder: a.db holds the workbook, the others receive its copies.
struct size_run {
  scratch_dir dir;
  eul_file a{dir / "a.db", eul_version::v4};
  eul_file b{dir / "b.db", eul_version::v4};
  eul_file c{dir / "c.db", eul_version::v4};
  eul_file d{dir / "d.db", eul_version::v4};

  explicit size_run(target_eul kind) {
    for (eul_file* e : {&a, &b, &c, &d}) {
      e->add_user(1, "SCOTT");
      if (kind == target_eul::without_expression_indexes) drop_expression_indexes(*e);
    }
    a.add_v4_document(10, "Sales", 1, "abc");
  }

  process_result run(std::vector<std::string> args) const {
    process_options options;
    options.working_directory = dir.path();
    return run_eulcp(args, options);
  }
  static std::string user(const char* db) { return sqlite_connect_text("scott", "pw", db); }

  // Sales_NEW of the EUL dumped to `file`: the run's result, its digest beside.
  process_result dump(const char* db, const char* name, const char* file) const {
    return run({"fromuser=" + user(db), std::string("workbook=") + name, "toschema=SCOTT",
                std::string("file=") + file, "action=dump"});
  }
};

struct size_case {
  const char* name;
  std::int64_t bytes;
};
void PrintTo(const size_case& c, std::ostream* os) {
  *os << c.name;
}

class DocumentSizes : public ::testing::TestWithParam<std::tuple<size_case, target_eul>> {};

// Load, dump, both, dump -all, load -all and both -all with -verify: every copy holds the file's
// bytes, and a run holds no more memory than its pieces, or, writing into an EUL that takes no
// pieces, than the document twice.
TEST_P(DocumentSizes, GoThroughEveryActionByteForByte) {
  auto [c, kind] = GetParam();
  size_run r(kind);
  const std::string sha = write_pattern(r.dir / "in.dis", c.bytes);
  std::vector<std::pair<std::string, std::int64_t>> peaks;
  auto ok = [&](const char* what, const process_result& p, bool writes) {
    EXPECT_EQ(p.status, 0) << what << "\n" << p.out;
    peaks.emplace_back(what, p.peak_kib);
#if !defined(__SANITIZE_ADDRESS__)
    if (p.peak_kib < 0) return;  // the platform does not say
    const bool in_pieces = !writes || kind == target_eul::without_expression_indexes;
    const std::int64_t most = in_pieces ? most_peak_kib : most_peak_kib + 2 * c.bytes / 1024;
    EXPECT_LT(p.peak_kib, most) << what;
#else
    (void)writes;
#endif
  };

  ok("load",
     r.run({"fromuser=" + r.user("a.db"), "workbook=Sales", "toschema=SCOTT", "file=in.dis",
            "action=load", "-verify"}),
     true);
  ok("dump", r.dump("a.db", "Sales_NEW", "out.dis"), false);
  EXPECT_EQ(sha256_of_file(r.dir / "out.dis"), sha);

  ok("both",
     r.run({"fromuser=" + r.user("a.db"), "touser=" + r.user("b.db"), "workbook=Sales_NEW",
            "toschema=SCOTT", "file=both.dis", "action=both", "-verify"}),
     true);
  EXPECT_EQ(sha256_of_file(r.dir / "both.dis"), sha);
  r.dump("b.db", "Sales_NEW_NEW", "b.dis");
  EXPECT_EQ(sha256_of_file(r.dir / "b.dis"), sha);

  ok("dump -all",
     r.run({"fromuser=" + r.user("a.db"), "workbook=Sales_NEW", "file=set", "action=dump", "-all"}),
     false);
  std::vector<std::string> record = manifest_record(r.dir / "set", "SCOTT/Sales_NEW.dis");
  ASSERT_GE(record.size(), 5u);
  EXPECT_EQ(record[3], std::to_string(c.bytes));
  EXPECT_EQ(record[4], sha);
  EXPECT_EQ(sha256_of_file(r.dir / "set" / "SCOTT" / "Sales_NEW.dis"), sha);

  ok("load -all",
     r.run(
         {"fromuser=" + r.user("c.db"), "file=set", "action=load", "-all", "-replace", "-verify"}),
     true);
  r.dump("c.db", "Sales_NEW", "c.dis");
  EXPECT_EQ(sha256_of_file(r.dir / "c.dis"), sha);

  ok("both -all",
     r.run({"fromuser=" + r.user("a.db"), "touser=" + r.user("d.db"), "workbook=Sales_NEW",
            "action=both", "-all", "-replace", "-verify"}),
     true);
  r.dump("d.db", "Sales_NEW", "d.dis");
  EXPECT_EQ(sha256_of_file(r.dir / "d.dis"), sha);

  std::string shown;
  for (const auto& [what, kib] : peaks) shown += what + ": " + std::to_string(kib) + " KiB; ";
  RecordProperty("peak_memory", shown);
}

// Under Wine the largest case would cost minutes; the pieces are the same.
const size_case sizes[] = {{"OneByte", 1},
                           {"OnePiece", piece},
                           {"OnePiecePlusOne", piece + 1},
                           {"PastTheOldCapacity", 10'000'001},
#if !defined(_WIN32)
                           {"HundredMillion", 100'000'000}
#endif
};

INSTANTIATE_TEST_SUITE_P(
    Sizes, DocumentSizes,
    ::testing::Combine(::testing::ValuesIn(sizes),
                       ::testing::Values(target_eul::as_made,
                                         target_eul::without_expression_indexes)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == target_eul::as_made ? "" : "InPieces");
    });

// A workbook whose document is empty is no workbook to dump, and a set passes it over.
TEST(DocumentSizes, AnEmptyDocumentIsNoWorkbook) {
  size_run r(target_eul::as_made);
  r.a.exec("update EUL4_DOCUMENTS set DOC_DOCUMENT = x'', DOC_LENGTH = 0");
  process_result single = r.dump("a.db", "Sales", "out.dis");
  EXPECT_EQ(single.status, 1) << single.out;
  EXPECT_TRUE(single.out.ends_with("The workbook holds no document\n")) << single.out;
  for (std::string action : {"dump", "both"}) {
    process_result set = r.run({"fromuser=" + r.user("a.db"), "touser=" + r.user("b.db"),
                                "file=set_" + action, "action=" + action, "-all"});
    EXPECT_NE(set.out.find("Skipped Sales of SCOTT: the workbook holds no document\n"),
              std::string::npos)
        << set.out;
  }
}

}  // namespace
}  // namespace eulcp::testing

namespace eulcp::testing {
namespace {

// The embedded engine's limit when nothing lowers it: SQLite's SQLITE_MAX_LENGTH.
constexpr std::int64_t embedded_limit = 1'000'000'000;

// A folder of one workbook whose record and file say it is one byte longer than the target
// holds: the file sparse, its digest never reached.
void make_folder_over_the_limit(size_run& r, const std::string& name) {
  ASSERT_EQ(r.run({"fromuser=" + r.user("a.db"), "file=set", "action=dump", "-all"}).status, 0);
  const fs::path manifest = r.dir / "set" / "workbooks.csv";
  std::string text = read_file(manifest);
  const std::string file = "SCOTT/" + name + ".dis";
  std::size_t at = text.find(file + ",");
  ASSERT_NE(at, std::string::npos) << text;
  std::size_t bytes = text.find(",3,", at);
  ASSERT_NE(bytes, std::string::npos) << text;
  text.replace(bytes, 3, "," + std::to_string(embedded_limit + 1) + ",");
  write_file(manifest, text);
  fs::resize_file(r.dir / "set" / file, static_cast<std::uintmax_t>(embedded_limit + 1));
}

// A document over the target's limit stops a load or a set before any of it is read, with the
// limit in its message, and the target is as it was.
TEST(DocumentLimit, ADocumentOverTheTargetsLimitIsRefusedWithIt) {
  size_run r(target_eul::as_made);
  make_folder_over_the_limit(r, "Sales");
  const std::string before = dump_all_but_sequences(r.c);
  process_result set = r.run({"fromuser=" + r.user("c.db"), "file=set", "action=load", "-all"});
  EXPECT_EQ(set.status, 1) << set.out;
  EXPECT_TRUE(
      set.out.ends_with("Workbook Sales of SCOTT is larger than 1000000000 bytes\n"
                        "In workbook Sales of SCOTT\n"
                        "The run was rolled back: no workbook was copied\n"))
      << set.out;
  EXPECT_EQ(dump_all_but_sequences(r.c), before);

  process_result single =
      r.run({"fromuser=" + r.user("a.db"), "touser=" + r.user("c.db"), "workbook=Sales",
             "toschema=SCOTT", "file=set/SCOTT/Sales.dis", "action=load"});
  EXPECT_EQ(single.status, 1) << single.out;
  EXPECT_TRUE(
      single.out.ends_with("Workbook file set/SCOTT/Sales.dis is larger than 1000000000 "
                           "bytes\n"))
      << single.out;
  EXPECT_EQ(dump_all_but_sequences(r.c), before);
}

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__)
// A document as long as the embedded engine holds (its limit bounds the whole row, so the other
// columns take a little of it) goes through in pieces with memory of a few pieces: into an EUL that
// takes pieces, dumped, in a set and back, each compared by digest. Each file goes as soon as it is
// read, so that the disk holds few of them at once.
TEST(DocumentLimit, ADocumentAsLongAsTheEngineHoldsGoesThroughInPieces) {
  size_run r(target_eul::without_expression_indexes);
  const fs::path in = r.dir / "in.dis";
  const std::string sha = write_pattern(in, embedded_limit - 4096);
  auto small = [](const process_result& p, const char* what) {
    EXPECT_EQ(p.status, 0) << what << "\n" << p.out;
    EXPECT_LT(p.peak_kib, most_peak_kib) << what;
  };
  small(r.run({"fromuser=" + r.user("a.db"), "workbook=Sales", "toschema=SCOTT", "file=in.dis",
               "action=load", "-verify"}),
        "load");
  fs::remove(in);
  small(r.dump("a.db", "Sales_NEW", "out.dis"), "dump");
  EXPECT_EQ(sha256_of_file(r.dir / "out.dis"), sha);
  fs::remove(r.dir / "out.dis");
  small(r.run({"fromuser=" + r.user("a.db"), "workbook=Sales_NEW", "file=set", "action=dump",
               "-all"}),
        "dump -all");
  EXPECT_EQ(manifest_record(r.dir / "set", "SCOTT/Sales_NEW.dis").at(4), sha);
  small(r.run({"fromuser=" + r.user("b.db"), "file=set", "action=load", "-all", "-replace",
               "-verify"}),
        "load -all");
  fs::remove_all(r.dir / "set");
  small(r.run({"fromuser=" + r.user("b.db"), "touser=" + r.user("c.db"), "workbook=Sales_NEW",
               "action=both", "-all", "-replace", "-verify"}),
        "both -all");
}
#endif

}  // namespace
}  // namespace eulcp::testing
