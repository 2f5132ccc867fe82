#include "transfer/folder/manifest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eulcp {
namespace {

const std::string header =
    "file,owner,name,bytes,sha256,id,developer_key,description,batch,content_type,"
    "element_state,created_by,created_date,updated_by,updated_date,notm\r\n";
const std::string sha_a = std::string(64, 'a');
const std::string sha_b = "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789abcdef";

manifest_workbook full_record() {
  manifest_workbook w;
  w.file = "SCOTT/Sales, \"North\".dis";
  w.owner = "SCOTT";
  w.name = "Sales, \"North\"\r\nand\nSouth \xC3\xA9t\xC3\xA9";
  w.bytes = 10'000'000;
  w.sha256 = sha_a;
  w.id = 42;
  w.developer_key = "SALES_NORTH";
  w.description = "first line\nsecond, with \"quotes\"";
  w.batch = -1;
  w.content_type = "application/x-disco";
  w.element_state = 0;
  w.created_by = "\xE6\x95\xB0";
  w.created_date = "2024-01-02 03:04:05";
  w.updated_by = "ADMIN";
  w.updated_date = "2024-05-06 07:08:09";
  w.notm = 2'147'483'647;
  return w;
}

// A version 3 source has only these.
manifest_workbook version3_record() {
  manifest_workbook w;
  w.file = "%00/a.dis";
  // Moved in rather than assigned: MinGW's GCC 12 sees a false overlap in assigning a short
  // literal.
  w.name = std::string("a");
  w.bytes = 0;
  w.sha256 = sha_a;
  return w;
}

void expect_same(const manifest_workbook& a, const manifest_workbook& b) {
  EXPECT_EQ(a.file, b.file);
  EXPECT_EQ(a.owner, b.owner);
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.bytes, b.bytes);
  EXPECT_EQ(a.sha256, b.sha256);
  EXPECT_EQ(a.id, b.id);
  EXPECT_EQ(a.developer_key, b.developer_key);
  EXPECT_EQ(a.description, b.description);
  EXPECT_EQ(a.batch, b.batch);
  EXPECT_EQ(a.content_type, b.content_type);
  EXPECT_EQ(a.element_state, b.element_state);
  EXPECT_EQ(a.created_by, b.created_by);
  EXPECT_EQ(a.created_date, b.created_date);
  EXPECT_EQ(a.updated_by, b.updated_by);
  EXPECT_EQ(a.updated_date, b.updated_date);
  EXPECT_EQ(a.notm, b.notm);
}

TEST(Manifest, WritesTheHeadersAndRecordsAsCsv) {
  EXPECT_EQ(workbooks_header(), header);
  EXPECT_EQ(shares_header(), "file,grantee,ap_type,priv_level\r\n");
  EXPECT_EQ(workbook_record(version3_record()), "%00/a.dis,,a,0," + sha_a + ",,,,,,,,,,,\r\n");
  EXPECT_EQ(share_record({"SCOTT/a.dis", "SALES, ROLE", "U", 1}),
            "SCOTT/a.dis,\"SALES, ROLE\",U,1\r\n");
  EXPECT_EQ(share_record({"SCOTT/a.dis", "X", "", std::nullopt}), "SCOTT/a.dis,X,,\r\n");
}

TEST(Manifest, ReadsBackWhatItWrote) {
  std::string text =
      workbooks_header() + workbook_record(full_record()) + workbook_record(version3_record());
  std::vector<manifest_workbook> records;
  manifest_problem problem;
  ASSERT_TRUE(read_workbooks_manifest(text, records, problem)) << problem.what;
  ASSERT_EQ(records.size(), 2u);
  expect_same(records[0], full_record());
  expect_same(records[1], version3_record());

  std::vector<manifest_share> shares;
  std::string share_text = shares_header() + share_record({records[0].file, "A \"B\"", "U", 7}) +
                           share_record({records[1].file, "\xC3\xA9", "", std::nullopt});
  ASSERT_TRUE(read_shares_manifest(share_text, records, shares, problem)) << problem.what;
  ASSERT_EQ(shares.size(), 2u);
  EXPECT_EQ(shares[0].file, records[0].file);
  EXPECT_EQ(shares[0].grantee, "A \"B\"");
  EXPECT_EQ(shares[0].ap_type, "U");
  EXPECT_EQ(shares[0].priv_level, 7);
  EXPECT_EQ(shares[1].grantee, "\xC3\xA9");
  EXPECT_EQ(shares[1].priv_level, std::nullopt);
}

TEST(Manifest, TakesColumnsInAnyOrderAndLeavesMissingOnesEmpty) {
  std::string text =
      "\xEF\xBB\xBF"
      "sha256,bytes,name,owner,file,id\nABCDEF" +
      std::string(58, '0') + ",5,n,o,o/n.dis,\n";
  std::vector<manifest_workbook> records;
  manifest_problem problem;
  ASSERT_TRUE(read_workbooks_manifest(text, records, problem)) << problem.what;
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].file, "o/n.dis");
  EXPECT_EQ(records[0].bytes, 5);
  EXPECT_EQ(records[0].sha256, "abcdef" + std::string(58, '0'));  // compared in lower case
  EXPECT_EQ(records[0].id, std::nullopt);
  EXPECT_EQ(records[0].notm, std::nullopt);
  EXPECT_EQ(records[0].description, "");
}

TEST(Manifest, KnowsWhatStaysInsideTheFolder) {
  for (std::string_view inside : {"a.dis", "o/a.dis", "./o/a.dis", "o/..a.dis", "o/a..dis", "...",
                                  "%2E%2E/a.dis", "o//a.dis", "o/?.dis",
                                  "\xC3\x9C"
                                  "bersicht/\xE6\x95\xB0.dis"})
    EXPECT_TRUE(is_inside_folder(inside)) << inside;
  for (std::string_view outside :
       {"", "/etc/passwd", "../a.dis", "o/../../a.dis", "o/..", "..", "C:a.dis", "c:/a.dis",
        "o\\a.dis", "\\\\host\\share\\a", "o/a.dis:stream"})
    EXPECT_FALSE(is_inside_folder(outside)) << outside;
}

struct bad_case {
  std::string name;
  std::string text;
  std::size_t line;
  std::string what;  // empty: the file is outside the folder, or named twice
  std::string file = {};
  std::size_t also_on = 0;
};

std::string record(std::string_view file, std::string_view bytes, std::string_view sha) {
  return std::string(file) + ",SCOTT,Sales," + std::string(bytes) + "," + std::string(sha) +
         ",1,,,,,,,,,,\r\n";
}

TEST(Manifest, RefusesABadWorkbooksManifestWithItsLineAndFault) {
  const std::string good = record("SCOTT/Sales.dis", "5", sha_a);
  const bad_case cases[] = {
      {"Empty", "", 1, "the header is missing"},
      {"UnknownColumn", "file,owner,name,bytes,sha256,colour\r\n", 1, "unknown column colour"},
      {"ColumnNamesAreExact", "file,owner,Name,bytes,sha256\r\n", 1, "unknown column Name"},
      {"ColumnTwice", "file,owner,name,bytes,sha256,file\r\n", 1, "the column file appears twice"},
      {"RequiredColumnMissing", "file,owner,name,bytes\r\n", 1, "the column sha256 is missing"},
      {"TooFewFields", header + good + "a,b,c\r\n", 3, "3 fields where 16 were expected"},
      {"OneField", header + "\r\n", 2, "1 field where 16 were expected"},
      {"TooManyFields", header + "a" + std::string(16, ',') + "\r\n", 2,
       "17 fields where 16 were expected"},
      {"BytesNotANumber", header + record("a.dis", "12x", sha_a), 2, "bytes is not a number: 12x"},
      {"BytesNegative", header + record("a.dis", "-1", sha_a), 2, "bytes is out of range: -1"},
      {"BytesPastALongRaw", header + record("a.dis", "2147483648", sha_a), 2,
       "bytes is out of range: 2147483648"},
      {"OnlyAMinus", header + record("a.dis", "-", sha_a), 2, "bytes is not a number: -"},
      {"BytesWithBlank", header + record("a.dis", " 5", sha_a), 2, "bytes is not a number:  5"},
      {"BytesFraction", header + record("a.dis", "1.5", sha_a), 2, "bytes is not a number: 1.5"},
      {"BytesTooLarge", header + record("a.dis", "99999999999999999999", sha_a), 2,
       "bytes is out of range: 99999999999999999999"},
      // Each fills a 4-byte signed integer of the EUL.
      {"BatchPast32Bits", header + "a.dis,o,n,1," + sha_a + ",,,,4294967297,,,,,,,\r\n", 2,
       "batch is out of range: 4294967297"},
      {"IdPastInt4", header + "a.dis,o,n,1," + sha_a + ",2147483648,,,,,,,,,,\r\n", 2,
       "id is out of range: 2147483648"},
      {"ElementStateBelowInt4", header + "a.dis,o,n,1," + sha_a + ",,,,,,-2147483649,,,,,\r\n", 2,
       "element_state is out of range: -2147483649"},
      {"NotmPastInt64", header + "a.dis,o,n,1," + sha_a + ",,,,,,,,,,,99999999999999999999\r\n", 2,
       "notm is out of range: 99999999999999999999"},
      {"BytesEmpty", header + record("a.dis", "", sha_a), 2, "bytes is empty"},
      {"IdNotANumber", header + "a.dis,o,n,1," + sha_a + ",x1,,,,,,,,,,\r\n", 2,
       "id is not a number: x1"},
      {"NotmNotANumber", header + "a.dis,o,n,1," + sha_a + ",,,,,,,,,,,+3\r\n", 2,
       "notm is not a number: +3"},
      {"ShaShort", header + record("a.dis", "1", std::string(63, 'a')), 2,
       "sha256 is not 64 hex digits: " + std::string(63, 'a')},
      {"ShaNotHex", header + record("a.dis", "1", std::string(63, 'a') + "g"), 2,
       "sha256 is not 64 hex digits: " + std::string(63, 'a') + "g"},
      {"ShaEmpty", header + record("a.dis", "1", ""), 2, "sha256 is empty"},
      {"CsvFault", header + good + "\"a\"b" + std::string(15, ',') + "\r\n", 3,
       "text after a closing quote"},
      {"CsvFaultInHeader", "file,\"owner\r\n", 1, "a quoted field is not closed"},
      // The line is where the record begins, below a record that spans lines.
      {"AfterAMultiLineRecord",
       header + "a.dis,o,\"two\r\nlines\",1," + sha_a + ",,,,,,,,,,,\r\n" + record("b", "x", sha_a),
       4, "bytes is not a number: x"},
      {"Absolute", header + good + record("/etc/passwd", "1", sha_a), 3, "", "/etc/passwd"},
      {"Parent", header + record("../x.dis", "1", sha_a), 2, "", "../x.dis"},
      {"ParentInside", header + record("o/../../x.dis", "1", sha_a), 2, "", "o/../../x.dis"},
      {"Drive", header + record("C:x.dis", "1", sha_a), 2, "", "C:x.dis"},
      {"Backslash", header + record("o\\x.dis", "1", sha_a), 2, "", "o\\x.dis"},
      {"EmptyFile", header + record("", "1", sha_a), 2, "", ""},
      // The system's path would end at the NUL, inside a component that the check saw whole.
      {"Nul", header + record(std::string("..\0/..\0/etc/passwd", 18), "1", sha_a), 2, "",
       "..?/..?/etc/passwd"},
      {"Escape", header + record("o/\x1B]0;x\x07.dis", "1", sha_a), 2, "", "o/?]0;x?.dis"},
      {"Delete", header + record("o/a\x7F.dis", "1", sha_a), 2, "", "o/a?.dis"},
      {"C1Control", header + record("o/a\xC2\x85\xC2\x9B.dis", "1", sha_a), 2, "", "o/a??.dis"},
      {"NotUtf8", header + record("o/a\xFF.dis", "1", sha_a), 2, "", "o/a?.dis"},
      {"OverlongSlash",
       header + record("o\xC0\xAF..\xC0\xAF"
                       "a.dis",
                       "1", sha_a),
       2, "", "o??..??a.dis"},
      {"NamedTwice",
       header + good + record("SCOTT/Other.dis", "5", sha_a) +
           record("SCOTT/Sales.dis", "7", sha_b),
       4, "", "SCOTT/Sales.dis", 2},
      // A second spelling of one file is that file named twice.
      {"NamedTwiceWithADot", header + good + record("SCOTT/./Sales.dis", "5", sha_a), 3, "",
       "SCOTT/Sales.dis", 2},
      {"NamedTwiceWithAnEmptyPart", header + good + record("SCOTT//Sales.dis/", "5", sha_a), 3, "",
       "SCOTT/Sales.dis", 2},
      {"NamedTwiceFromItsFolder", header + record("./SCOTT/Sales.dis", "5", sha_a) + good, 3, "",
       "SCOTT/Sales.dis", 2},
      {"OnlyDots", header + record("./.", "1", sha_a), 2, "", "./."},
  };
  for (const bad_case& c : cases) {
    std::vector<manifest_workbook> records;
    manifest_problem problem;
    EXPECT_FALSE(read_workbooks_manifest(c.text, records, problem)) << c.name;
    EXPECT_EQ(problem.manifest, "workbooks.csv") << c.name;
    EXPECT_EQ(problem.line, c.line) << c.name;
    EXPECT_EQ(problem.what, c.what) << c.name;
    EXPECT_EQ(problem.outside, c.what.empty() && c.also_on == 0) << c.name;
    EXPECT_EQ(problem.file, c.file) << c.name;
    EXPECT_EQ(problem.also_on, c.also_on) << c.name;
  }
}

// Two records of one length and one 64-bit checksum, the second naming a file outside the folder:
// whoever rewrites the manifest between its check and its use can make such a pair, so a record
// read again is checked again by every rule.
TEST(Manifest, ChecksARecordReadAgainByEveryRule) {
  const std::string tail = ",SCOTT,Sales,5," + sha_a + ",,,";
  const std::string checked = "aaaa.dis" + tail + "0950523e4ee74bb4,,,,,,,,\r\n";
  const std::string swapped = "../x.dis" + tail + "281ca119cc6591c3,,,,,,,,\r\n";
  ASSERT_EQ(swapped.size(), checked.size());
  ASSERT_EQ(manifest_checksum(swapped), manifest_checksum(checked));
  std::string text = header + checked;
  auto source = [&, at = std::size_t{0}](char* into, std::size_t most) mutable {
    std::size_t n = std::min(most, text.size() - at);
    text.copy(into, n, at);
    at += n;
    return static_cast<std::ptrdiff_t>(n);
  };
  auto fetch = [&](std::size_t start, std::size_t length, std::string& bytes) {
    if (start > text.size() || length > text.size() - start) return false;
    bytes = text.substr(start, length);
    return true;
  };
  workbooks_manifest manifest;
  manifest_problem problem;
  ASSERT_TRUE(read_workbooks_manifest(source, fetch, manifest, problem)) << problem.what;
  ASSERT_EQ(manifest.size(), 1u);
  workbooks_manifest::records records(manifest);
  manifest_workbook record;
  ASSERT_EQ(records.next(fetch, record), workbooks_manifest::records::step::record);
  EXPECT_EQ(record.file, "aaaa.dis");
  text = header + swapped;
  records.rewind();
  EXPECT_EQ(records.next(fetch, record), workbooks_manifest::records::step::changed);
}

// The checked manifest is kept as chunks of whole records and a hash of each file: a manifest of
// many chunks reads back record for record, and a file named twice is found however far apart,
// before a fault that comes later in the manifest.
TEST(Manifest, ReadsBackAManifestOfManyChunksAndFindsAFileNamedTwiceAnywhere) {
  std::string text = header;
  const std::size_t count = 40'000;  // about 4 MiB
  auto file_of = [](std::size_t i) {
    std::string file = "SCOTT/w";
    file.append(std::to_string(i)).append(".dis");
    return file;
  };
  for (std::size_t i = 0; i < count; ++i)
    text.append(file_of(i))
        .append(",SCOTT,w")
        .append(std::to_string(i))
        .append(",1,")
        .append(sha_a)
        .append(",,")
        .append(i % 7, 'k')
        .append(",,,,,,,,,\r\n");
  std::vector<manifest_workbook> records;
  manifest_problem problem;
  ASSERT_TRUE(read_workbooks_manifest(text, records, problem)) << problem.what;
  ASSERT_EQ(records.size(), count);
  for (std::size_t i : {std::size_t{0}, std::size_t{9'999}, std::size_t{25'001}, count - 1}) {
    EXPECT_EQ(records[i].file, file_of(i));
    EXPECT_EQ(records[i].developer_key, std::string(i % 7, 'k'));
  }

  std::string twice = text + "SCOTT/w3.dis,SCOTT,again,1," + sha_a + ",,,,,,,,,,,\r\n";
  EXPECT_FALSE(read_workbooks_manifest(twice, records, problem));
  EXPECT_EQ(problem.line, count + 2);
  EXPECT_EQ(problem.file, "SCOTT/w3.dis");
  EXPECT_EQ(problem.also_on, 5u);
  EXPECT_TRUE(records.empty());

  // The fault that comes first in the manifest is the one told.
  EXPECT_FALSE(read_workbooks_manifest(twice + "bad\r\n", records, problem));
  EXPECT_EQ(problem.line, count + 2);
  EXPECT_EQ(problem.also_on, 5u);
  EXPECT_FALSE(
      read_workbooks_manifest(text + "bad\r\n" + twice.substr(text.size()), records, problem));
  EXPECT_EQ(problem.line, count + 2);
  EXPECT_EQ(problem.what, "1 field where 16 were expected");
}

TEST(Manifest, RefusesABadSharesManifestWithItsLineAndFault) {
  std::vector<manifest_workbook> workbooks{version3_record()};
  const std::string shares = "file,grantee,ap_type,priv_level\r\n";
  const bad_case cases[] = {
      {"UnknownColumn", "file,grantee,level\r\n", 1, "unknown column level"},
      {"GranteeMissing", "file,ap_type\r\n", 1, "the column grantee is missing"},
      {"FieldCount", shares + "%00/a.dis,X\r\n", 2, "2 fields where 4 were expected"},
      {"LevelNotANumber", shares + "%00/a.dis,X,U,high\r\n", 2, "priv_level is not a number: high"},
      {"LevelPast32Bits", shares + "%00/a.dis,X,U,4294967297\r\n", 2,
       "priv_level is out of range: 4294967297"},
      {"NotAWorkbooksFile", shares + "%00/a.dis,X,U,1\r\n%00/b.dis,X,U,1\r\n", 3,
       "the file %00/b.dis is not in workbooks.csv"},
      {"Outside", shares + "../a.dis,X,U,1\r\n", 2, "", "../a.dis"},
      {"Control", shares + "%00/a.dis\x01,X,U,1\r\n", 2, "", "%00/a.dis?"},
  };
  for (const bad_case& c : cases) {
    std::vector<manifest_share> records;
    manifest_problem problem;
    EXPECT_FALSE(read_shares_manifest(c.text, workbooks, records, problem)) << c.name;
    EXPECT_EQ(problem.manifest, "shares.csv") << c.name;
    EXPECT_EQ(problem.line, c.line) << c.name;
    EXPECT_EQ(problem.what, c.what) << c.name;
    EXPECT_EQ(problem.outside, c.what.empty()) << c.name;
    EXPECT_EQ(problem.file, c.file) << c.name;
  }
}

}  // namespace
}  // namespace eulcp
