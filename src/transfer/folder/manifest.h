// The two manifests of a set's folder: workbooks.csv, one record per workbook file, and
// shares.csv, one record per share of one of those workbooks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "transfer/folder/csv_reader.h"

namespace eulcp {

inline constexpr std::string_view workbooks_manifest_name = "workbooks.csv";
inline constexpr std::string_view shares_manifest_name = "shares.csv";

// The columns of a version 4 EUL's documents; a version 3 source leaves what it lacks empty. An
// empty number is nullopt.
struct manifest_workbook {
  std::string file;  // inside the folder, "/" between its components
  std::string owner, name;
  std::int64_t bytes = 0;
  std::string sha256;  // lower-case hex
  std::optional<std::int64_t> id;
  std::string developer_key, description;
  std::optional<std::int64_t> batch;
  std::string content_type;
  std::optional<std::int64_t> element_state;
  std::string created_by, created_date, updated_by, updated_date;
  std::optional<std::int64_t> notm;
};

struct manifest_share {
  std::string file;  // a file of workbooks.csv
  std::string grantee, ap_type;
  std::optional<std::int64_t> priv_level;
};

// UTF-8 CSV records ended by CR LF, the header first.
std::string workbooks_header();
std::string workbook_record(const manifest_workbook& record);
std::string shares_header();
std::string share_record(const manifest_share& record);

// What is wrong with a manifest, and where.
struct manifest_problem {
  std::string_view manifest;  // workbooks_manifest_name or shares_manifest_name
  std::size_t line = 0;
  std::string what;         // e.g. "3 fields where 16 were expected"; empty when outside is set
  bool outside = false;     // the record names a file outside the folder:
  std::string file;         // this one, as a terminal shows it
  std::size_t also_on = 0;  // or one that the record on this line names too
};

// The longest record a manifest may hold, and the largest manifest: a record of the longest
// texts a workbook's columns hold takes a few kilobytes, and whatever a folder's author wrote, a
// load holds no more than one record of a manifest at a time.
inline constexpr std::size_t longest_manifest_record = 1 << 20;
inline constexpr std::int64_t largest_manifest = 1073741824;

// Gives `length` bytes of a manifest's text from offset `start` into `bytes`; false when they
// cannot be read.
using manifest_fetch =
    std::function<bool(std::size_t start, std::size_t length, std::string& bytes)>;

// A workbooks.csv checked whole, of which only where each record lies is kept, with a checksum
// of its bytes: a record is made again from those bytes when it is needed, so that a folder of
// many workbooks costs little memory. A record whose bytes changed since the check, or that
// breaks a rule of the check, is refused.
class workbooks_manifest {
 public:
  std::size_t size() const { return lines_.size(); }
  // Where record k lies in the manifest's text, and the line it begins on.
  std::size_t start(std::size_t k) const { return starts_[k]; }
  std::size_t length(std::size_t k) const { return starts_[k + 1] - starts_[k]; }
  std::size_t line(std::size_t k) const { return lines_[k]; }
  // Record k from its bytes; false when they are not those that were checked.
  bool make(std::size_t k, std::string_view bytes, manifest_workbook& record) const;
  // Whether a record names `file`, their bytes fetched to be sure.
  bool names_file(std::string_view file, const manifest_fetch& fetch) const;

 private:
  friend bool read_workbooks_manifest(const csv_source& source, const manifest_fetch& fetch,
                                      workbooks_manifest& manifest, manifest_problem& problem);
  bool record_names(std::size_t k, std::string_view file, const manifest_fetch& fetch) const;

  std::vector<std::size_t> starts_;       // each record's start, then the text's end
  std::vector<std::size_t> lines_;        // the line each record begins on
  std::vector<std::uint64_t> checksums_;  // of each record's bytes
  std::vector<std::size_t> order_;        // which column each field of a record fills
  std::unordered_multimap<std::uint64_t, std::size_t> by_file_;  // a checksum of the file: k
};

// A whole manifest read and checked: a header of known column names (each once; the required
// ones present, others read as empty when missing; in any order), then records of as many fields,
// numbers where numbers belong and within what their columns hold, a sha256 of 64 hex digits,
// every file a path inside the folder and named by one record only. False, with the first
// problem, when anything is wrong; the records are then unusable. From a source the text is read
// a piece at a time, and `fetch` gives back a record's bytes that were read before.
bool read_workbooks_manifest(const csv_source& source, const manifest_fetch& fetch,
                             workbooks_manifest& manifest, manifest_problem& problem);
bool read_workbooks_manifest(std::string_view text, workbooks_manifest& manifest,
                             manifest_problem& problem);
bool read_workbooks_manifest(std::string_view text, std::vector<manifest_workbook>& records,
                             manifest_problem& problem);
// The same for shares.csv, whose every file must be one that `is_workbook_file` knows.
bool read_shares_manifest(const csv_source& source,
                          const std::function<bool(std::string_view)>& is_workbook_file,
                          std::vector<manifest_share>& records, manifest_problem& problem);
bool read_shares_manifest(std::string_view text, const std::vector<manifest_workbook>& workbooks,
                          std::vector<manifest_share>& records, manifest_problem& problem);

// Whether a manifest's path stays inside the folder: relative, "/" between its parts, none of
// them "..", no drive, stream or backslash, not empty, and UTF-8 without a control character (a
// NUL would end the path where the system reads it).
bool is_inside_folder(std::string_view file);

}  // namespace eulcp
