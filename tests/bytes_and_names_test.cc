// What a platform's text conventions could change and must not: line-end and end-of-file bytes
// in a document, and names outside ASCII in the workbook and in the path of the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view dumping = "\nDumping Worksheet\n\n";
constexpr std::string_view loading = "\nLoading Worksheet\n\n";
const std::string to_blake = "\nConnected to EUL for UPLOAD as user: blake\n\n";

std::string inserting(std::size_t bytes) {
  return "Inserting discoverer worksheet of " + std::to_string(bytes) + " bytes\n";
}

// A text-mode stream would turn LF into CR LF on the way out, CR LF into LF on the way in, and end
// a file at its first Ctrl-Z.
std::string crossing_block() {
  std::string block;
  for (int i = 0; i < 5000; ++i) block += "\r\n\x1a\n\r" + std::string(1, static_cast<char>(i));
  return block;
}

struct document_case {
  const char* name;
  std::string bytes;
};
void PrintTo(const document_case& c, std::ostream* os) {
  *os << c.name;
}

const document_case documents[] = {
    {"CrLfLines", "first line\r\nsecond line\r\n"},
    {"LoneLineFeeds", "\nfirst\nsecond\n\n"},
    {"LoneCarriageReturns", "\rfirst\rsecond\r\r"},
    {"CtrlZFirst", "\x1a and the rest\r\n"},
    {"CtrlZInside", std::string("before\x1a\0after", 13)},
    {"CtrlZLast", "last line\r\n\x1a"},
    {"MixedAcrossBlocks", crossing_block()},
};

// Scott's Sales holds the document in the source; Blake is a user of the target.
void add_sales(eul_pair& euls, const std::string& document) {
  euls.source().add_user(1, "SCOTT");
  euls.source().add_v4_document(10, "Sales", 1, document);
  euls.target().add_user(7, "BLAKE");
}

std::vector<std::string> args(const std::string& workbook, const std::string& file,
                              const std::string& action) {
  return {"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"),
          "touser=" + sqlite_connect_text("blake", "pw", "dst.db"),
          "workbook=" + workbook,
          "toschema=blake",
          "file=" + file,
          "action=" + action};
}

class DocumentBytes : public ::testing::TestWithParam<document_case> {};

// The dump replaces a larger file that holds other line ends: what is left is the document alone.
TEST_P(DocumentBytes, CrossADumpUnchanged) {
  const std::string& document = GetParam().bytes;
  eul_pair euls(eul_version::v4);
  add_sales(euls, document);
  write_file(euls / "wb", every_byte_value(document.size() + 70000));

  process_result r = euls.run(args("Sales", "wb", "dump"));

  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, dumping), "");
  std::string written = read_file(euls / "wb");
  EXPECT_TRUE(written == document) << written.size() << " bytes written of " << document.size();
  EXPECT_EQ(names_in(euls.folder()), (std::vector<std::string>{"dst.db", "src.db", "wb"}));
}

TEST_P(DocumentBytes, CrossALoadUnchanged) {
  const std::string& document = GetParam().bytes;
  eul_pair euls(eul_version::v4);
  add_sales(euls, "stored");
  write_file(euls / "wb", document);

  process_result r = euls.run(args("Sales", "wb", "load"));

  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading), inserting(document.size()) + to_blake);
  EXPECT_TRUE(euls.target().blob("select DOC_DOCUMENT from EUL4_DOCUMENTS") == document);
  EXPECT_EQ(euls.target().scalar("select DOC_LENGTH from EUL4_DOCUMENTS"),
            std::to_string(document.size()));
}

INSTANTIATE_TEST_SUITE_P(Documents, DocumentBytes, ::testing::ValuesIn(documents),
                         [](const auto& info) { return std::string(info.param.name); });

// Scott owns "Sälës €" and, beside it, the ASCII names that a lossy conversion would make of it.
TEST(NamesOutsideAscii, AWorkbookIsFoundAndCopiedByItsOwnName) {
  eul_pair euls(eul_version::v4);
  euls.source().add_user(1, "SCOTT");
  euls.source().add_v4_document(10, "Sales ?", 1, "ascii");
  euls.source().add_v4_document(11, "S\xc3\xa4l\xc3\xab\x73 \xe2\x82\xac", 1, "not ascii");
  euls.source().add_v4_document(12, "S?l?s ?", 1, "question marks");
  euls.target().add_user(7, "BLAKE");

  process_result r = euls.run(args("S\xc3\xa4l\xc3\xab\x73 \xe2\x82\xac", "wb", "both"));

  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading), inserting(9) + to_blake);
  EXPECT_EQ(read_file(euls / "wb"), "not ascii");
  EXPECT_EQ(euls.target().rows("select DOC_NAME, DOC_DOCUMENT from EUL4_DOCUMENTS"),
            (std::vector<std::vector<std::string>>{
                {"S\xc3\xa4l\xc3\xab\x73 \xe2\x82\xac_NEW", "6E6F74206173636969"}}));
}

// The folder and the file are named outside ASCII, with a blank; the path is relative, so the
// run's own folder is where it starts.
TEST(NamesOutsideAscii, TheFileIsWrittenAndReadInAFolderOfThatName) {
  eul_pair euls(eul_version::v4);
  add_sales(euls, "\xc3\xbcn\xc3\xaf\r\n");
  const std::string folder = "Dossi\xc3\xa9r \xc3\xbcn\xc3\xaf";
  const std::string file = folder + "/\xc3\xbcn\xc3\xaf.wb";
  fs::create_directory(euls / folder);

  process_result r = euls.run(args("Sales", file, "both"));

  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(text_after(r.out, loading), inserting(7) + to_blake);
  EXPECT_EQ(read_file(euls.folder() / utf8_path(file)), "\xc3\xbcn\xc3\xaf\r\n");
  EXPECT_EQ(names_in(euls.folder() / utf8_path(folder)),
            std::vector<std::string>{"\xc3\xbcn\xc3\xaf.wb"});
  EXPECT_EQ(euls.target().blob("select DOC_DOCUMENT from EUL4_DOCUMENTS"), "\xc3\xbcn\xc3\xaf\r\n");
}

}  // namespace
}  // namespace eulcp::testing
