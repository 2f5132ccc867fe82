// The two manifests of a set's folder: workbooks.csv, one record per workbook file, and
// shares.csv, one record per share of one of those workbooks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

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
  std::string what;      // e.g. "3 fields where 16 were expected"; empty when outside is set
  bool outside = false;  // the record names a file outside the folder:
  std::string file;      // this one
};

// A workbooks.csv checked whole, of which only where each record lies is kept, with a checksum
// of its bytes: a record is made again from those bytes when it is needed, so that a folder of
// many workbooks costs little memory. A record whose bytes changed since the check is refused.
class workbooks_manifest {
 public:
  std::size_t size() const { return starts_.empty() ? 0 : starts_.size() - 1; }
  // Where record k lies in the manifest's text.
  std::size_t start(std::size_t k) const { return starts_[k]; }
  std::size_t length(std::size_t k) const { return starts_[k + 1] - starts_[k]; }
  // Record k from its bytes; false when they are not those that were checked.
  bool make(std::size_t k, std::string_view bytes, manifest_workbook& record) const;

 private:
  friend bool read_workbooks_manifest(std::string_view text, workbooks_manifest& manifest,
                                      manifest_problem& problem);
  std::vector<std::size_t> starts_;       // each record's start, then the text's end
  std::vector<std::uint64_t> checksums_;  // of each record's bytes
  std::vector<std::size_t> order_;        // which column each field of a record fills
};

// A whole manifest read and checked: a header of known column names (each once; the required
// ones present, others read as empty when missing; in any order), then records of as many fields,
// numbers where numbers belong, a sha256 of 64 hex digits, every file a path inside the folder.
// False, with the first problem, when anything is wrong; the records are then unusable.
bool read_workbooks_manifest(std::string_view text, workbooks_manifest& manifest,
                             manifest_problem& problem);
bool read_workbooks_manifest(std::string_view text, std::vector<manifest_workbook>& records,
                             manifest_problem& problem);
// The same for shares.csv, whose every file must be one of `workbooks`.
bool read_shares_manifest(std::string_view text, const std::unordered_set<std::string>& files,
                          std::vector<manifest_share>& records, manifest_problem& problem);
bool read_shares_manifest(std::string_view text, const std::vector<manifest_workbook>& workbooks,
                          std::vector<manifest_share>& records, manifest_problem& problem);

// Whether a manifest's path stays inside the folder: relative, "/" between its parts, none of
// them "..", no drive, stream or backslash, and not empty.
bool is_inside_folder(std::string_view file);

}  // namespace eulcp
