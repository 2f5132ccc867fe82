// The two manifests of a set's folder: workbooks.csv, one record per workbook file, and
// shares.csv, one record per share of one of those workbooks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "transfer/folder/csv_reader.h"
#include "transfer/folder/manifest_chunks.h"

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
// load holds no more than a chunk of records of a manifest at a time.
inline constexpr std::size_t longest_manifest_record = 1 << 20;
inline constexpr std::int64_t largest_manifest = 1073741824;

// A workbooks.csv checked whole, of which only a few bytes per record are kept: where its chunks
// of records lie, with checksums of their bytes, and a hash of each record's file. The records
// are read again from the manifest's bytes when they are needed, one chunk at a time, so that
// whatever the manifest holds a load holds little of it. A chunk whose bytes changed since the
// check is refused, and a record read again is checked again by every rule of the first reading.
class workbooks_manifest {
 public:
  std::size_t size() const { return count_; }
  // False when no record names `file`; true when one does (and, very rarely, when none does).
  bool may_name(std::string_view file) const;

  // The records, read again from the first.
  class records {
   public:
    enum class step { record, end, changed };
    explicit records(const workbooks_manifest& manifest)
        : manifest_(&manifest), rereader_(manifest.chunks_) {}
    void rewind() { rereader_.rewind(); }
    step next(const manifest_fetch& fetch, manifest_workbook& record);
    // The line on which the record that next() gave last begins.
    std::size_t line() const { return row_.line; }

   private:
    const workbooks_manifest* manifest_;
    manifest_rereader rereader_;
    csv_row row_;
  };

 private:
  friend bool read_workbooks_manifest(const csv_source& source, const manifest_fetch& fetch,
                                      workbooks_manifest& manifest, manifest_problem& problem);
  std::uint32_t file_hash(std::string_view file) const;

  std::size_t count_ = 0;
  std::vector<std::size_t> order_;  // which column each field of a record fills
  manifest_chunks chunks_;
  std::uint64_t seed_ = 0;                  // of the file hashes, drawn for each reading
  // Of every record's file, in their order as numbers; in blocks, so that growing never holds
  // the hashes twice.
  std::deque<std::uint32_t> file_hashes_;
};

// A whole manifest read and checked: a header of known column names (each once; the required
// ones present, others read as empty when missing; in any order), then records of as many fields,
// numbers where numbers belong and within what their columns hold, a sha256 of 64 hex digits,
// every file a path inside the folder and named by one record only. False, with the first
// problem, when anything is wrong; the records are then unusable. From a source the text is read
// a piece at a time, and `fetch` gives back bytes that were read before.
bool read_workbooks_manifest(const csv_source& source, const manifest_fetch& fetch,
                             workbooks_manifest& manifest, manifest_problem& problem);
bool read_workbooks_manifest(std::string_view text, std::vector<manifest_workbook>& records,
                             manifest_problem& problem);

// A shares.csv checked whole. Its shares are read again beside the records of workbooks.csv,
// each workbook's in turn: where they come in the order of workbooks.csv, each workbook's
// together, as a dump writes them, a chunk of the manifest at a time; in any other order they are
// held in memory.
class shares_manifest {
 public:
  // The shares come in the order of workbooks.csv.
  bool in_step() const { return in_step_; }

  // The shares of each record of workbooks.csv, from its first record.
  class shares_by_workbook {
   public:
    enum class step { shares, changed };
    explicit shares_by_workbook(const shares_manifest& manifest)
        : manifest_(&manifest), rereader_(manifest.chunks_) {}
    void rewind();
    // The shares of the record of workbooks.csv that comes after the last one asked for, which
    // names `file`, into `shares`.
    step next(const manifest_fetch& fetch, std::string_view file,
              std::vector<manifest_share>& shares);

   private:
    bool read_pending(const manifest_fetch& fetch);

    const shares_manifest* manifest_;
    manifest_rereader rereader_;
    csv_row row_;
    std::optional<manifest_share> pending_;
    bool ended_ = false;
  };

 private:
  friend bool read_shares_manifest(const csv_source& source, const workbooks_manifest& workbooks,
                                   const manifest_fetch& workbooks_fetch,
                                   const manifest_fetch& fetch, shares_manifest& manifest,
                                   manifest_problem& problem);
  friend bool read_shares_manifest(std::string_view text,
                                   const std::vector<manifest_workbook>& workbooks,
                                   std::vector<manifest_share>& records, manifest_problem& problem);
  bool make(const csv_row& row, manifest_share& share) const;

  std::vector<std::size_t> order_;
  manifest_chunks chunks_;
  bool in_step_ = true;
  std::vector<manifest_share> held_;  // when not in step: every share, ordered by file
};

// The same for shares.csv, whose every file must be one that workbooks.csv names; `fetch` gives
// back its bytes, `workbooks_fetch` those of workbooks.csv.
bool read_shares_manifest(const csv_source& source, const workbooks_manifest& workbooks,
                          const manifest_fetch& workbooks_fetch, const manifest_fetch& fetch,
                          shares_manifest& manifest, manifest_problem& problem);
bool read_shares_manifest(std::string_view text, const std::vector<manifest_workbook>& workbooks,
                          std::vector<manifest_share>& records, manifest_problem& problem);

// Whether a manifest's path stays inside the folder: relative, "/" between its parts, none of
// them "..", no drive, stream or backslash, not empty, and UTF-8 without a control character (a
// NUL would end the path where the system reads it).
bool is_inside_folder(std::string_view file);

}  // namespace eulcp
