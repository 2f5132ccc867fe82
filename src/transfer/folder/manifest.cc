#include "transfer/folder/manifest.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <unordered_set>
#include <variant>

#include "transfer/folder/csv_reader.h"
#include "transfer/folder/csv_record.h"
#include "transfer/text/terminal_text.h"

namespace eulcp {
namespace {

template <class Record>
using member = std::variant<std::string Record::*, std::int64_t Record::*,
                            std::optional<std::int64_t> Record::*>;

// A number's column holds what the EUL's column it fills holds.
struct number_range {
  std::int64_t low, high;
};
constexpr number_range int4{-2147483648LL, 2147483647LL};
constexpr number_range document_bytes{0, 10'000'000};

template <class Record>
struct column {
  std::string_view name;
  bool required;
  member<Record> field;
  number_range range = int4;
};

using W = manifest_workbook;
constexpr column<W> workbook_columns[] = {
    {"file", true, &W::file},
    {"owner", true, &W::owner},
    {"name", true, &W::name},
    {"bytes", true, &W::bytes, document_bytes},
    {"sha256", true, &W::sha256},
    {"id", false, &W::id},
    {"developer_key", false, &W::developer_key},
    {"description", false, &W::description},
    {"batch", false, &W::batch},
    {"content_type", false, &W::content_type},
    {"element_state", false, &W::element_state},
    {"created_by", false, &W::created_by},
    {"created_date", false, &W::created_date},
    {"updated_by", false, &W::updated_by},
    {"updated_date", false, &W::updated_date},
    {"notm", false, &W::notm},
};

using S = manifest_share;
constexpr column<S> share_columns[] = {
    {"file", true, &S::file},
    {"grantee", true, &S::grantee},
    {"ap_type", false, &S::ap_type},
    {"priv_level", false, &S::priv_level},
};

template <class Record>
std::string header_of(std::span<const column<Record>> columns) {
  std::vector<std::string_view> names;
  for (const column<Record>& c : columns) names.push_back(c.name);
  return csv_record(names);
}

template <class Record>
std::string record_of(std::span<const column<Record>> columns, const Record& record) {
  std::vector<std::string> texts;
  for (const column<Record>& c : columns) {
    if (auto text = std::get_if<std::string Record::*>(&c.field)) {
      texts.push_back(record.*(*text));
    } else if (auto whole = std::get_if<std::int64_t Record::*>(&c.field)) {
      texts.push_back(std::to_string(record.*(*whole)));
    } else {
      const auto& number = record.*std::get<std::optional<std::int64_t> Record::*>(c.field);
      texts.push_back(number ? std::to_string(*number) : "");
    }
  }
  std::vector<std::string_view> fields(texts.begin(), texts.end());
  return csv_record(fields);
}

// Digits, with a '-' before them for a number below zero.
bool is_number_text(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A number within its column's range into `value`; false, with what is wrong, otherwise.
bool number_in_range(std::string_view name, std::string_view text, number_range range,
                     std::int64_t& value, std::string& what) {
  if (!is_number_text(text)) {
    what = std::string(name) + " is not a number: " + std::string(text);
    return false;
  }
  const char* end = text.data() + text.size();
  auto [stop, fault] = std::from_chars(text.data(), end, value);
  if (fault != std::errc() || stop != end || value < range.low || value > range.high) {
    what = std::string(name) + " is out of range: " + std::string(text);
    return false;
  }
  return true;
}

bool is_sha256_text(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

std::string field_count_problem(std::size_t got, std::size_t expected) {
  return std::to_string(got) + (got == 1 ? " field" : " fields") + " where " +
         std::to_string(expected) + " were expected";
}

// A record's fields into `record`, each as its column wants it; false, with what is wrong, when
// a field does not fit its column.
template <class Record>
bool fill_record(const std::vector<const column<Record>*>& order, csv_row& row, Record& record,
                 std::string& what) {
  for (std::size_t i = 0; i < order.size(); ++i) {
    const column<Record>& c = *order[i];
    std::string& text = row.fields[i];
    if (auto whole = std::get_if<std::int64_t Record::*>(&c.field)) {
      if (text.empty()) {
        what = std::string(c.name) + " is empty";
        return false;
      }
      if (!number_in_range(c.name, text, c.range, record.*(*whole), what)) return false;
    } else if (auto number = std::get_if<std::optional<std::int64_t> Record::*>(&c.field)) {
      std::int64_t value = 0;
      if (text.empty()) continue;
      if (!number_in_range(c.name, text, c.range, value, what)) return false;
      record.*(*number) = value;
    } else {
      record.*std::get<std::string Record::*>(c.field) = std::move(text);
    }
  }
  return true;
}

// Reads a manifest's records one by one: `check` sees each one filled, and may refuse it; `keep`
// takes it with the offset in the text where it begins and its bytes. `order` tells which column
// each field of a record fills.
template <class Record, class Check, class Keep>
bool read_manifest(std::string_view manifest, std::span<const column<Record>> columns,
                   csv_reader& reader, std::vector<const column<Record>*>& order,
                   manifest_problem& problem, Check check, Keep keep) {
  order.clear();
  problem = {manifest, 0, {}, false, {}};
  auto refuse = [&](std::size_t line, std::string what) {
    problem.line = line;
    problem.what = std::move(what);
    return false;
  };
  csv_row row;
  if (!reader.next(row)) {
    if (reader.failed()) return refuse(reader.error().line, reader.error().what);
    return refuse(1, "the header is missing");
  }
  for (const std::string& name : row.fields) {
    auto known = std::find_if(columns.begin(), columns.end(),
                              [&](const column<Record>& c) { return c.name == name; });
    if (known == columns.end()) return refuse(row.line, "unknown column " + name);
    if (std::find(order.begin(), order.end(), &*known) != order.end())
      return refuse(row.line, "the column " + name + " appears twice");
    order.push_back(&*known);
  }
  for (const column<Record>& c : columns)
    if (c.required && std::find(order.begin(), order.end(), &c) == order.end())
      return refuse(row.line, "the column " + std::string(c.name) + " is missing");

  for (std::size_t start = reader.offset(); reader.next(row); start = reader.offset()) {
    if (row.fields.size() != order.size())
      return refuse(row.line, field_count_problem(row.fields.size(), order.size()));
    Record record{};
    std::string what;
    if (!fill_record(order, row, record, what)) return refuse(row.line, std::move(what));
    if (!check(record, row.line, problem)) return false;
    if (!keep(std::move(record), start, row.line, reader.record_bytes(), problem)) return false;
  }
  if (reader.failed()) return refuse(reader.error().line, reader.error().what);
  return true;
}

void lower_case_digest(manifest_workbook& record) {
  std::transform(record.sha256.begin(), record.sha256.end(), record.sha256.begin(),
                 [](char c) { return c >= 'A' && c <= 'F' ? static_cast<char>(c + 32) : c; });
}

bool refuse_outside(const std::string& file, std::size_t line, manifest_problem& problem) {
  problem.line = line;
  problem.outside = true;
  problem.file.clear();
  append_shown(problem.file, file);
  return false;
}

}  // namespace

std::string workbooks_header() {
  return header_of<W>(workbook_columns);
}

std::string workbook_record(const manifest_workbook& record) {
  return record_of<W>(workbook_columns, record);
}

std::string shares_header() {
  return header_of<S>(share_columns);
}

std::string share_record(const manifest_share& record) {
  return record_of<S>(share_columns, record);
}

bool is_inside_folder(std::string_view file) {
  // The text as a terminal shows it differs from it where it has a control character or a byte
  // that is not UTF-8.
  std::string shown;
  append_shown(shown, file);
  if (shown != file) return false;
  if (file.empty() || file.front() == '/' || file.find_first_of("\\:") != std::string_view::npos)
    return false;
  for (std::size_t start = 0; start <= file.size();) {
    std::size_t end = std::min(file.find('/', start), file.size());
    if (file.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

namespace {

// One spelling for each file: "." and empty components dropped, so that "SCOTT/./a.dis" and
// "SCOTT//a.dis" are the "SCOTT/a.dis" that they open. False when nothing is left.
bool spell_plainly(std::string& file) {
  std::string plain;
  for (std::size_t start = 0; start <= file.size();) {
    std::size_t end = std::min(file.find('/', start), file.size());
    std::string_view part = std::string_view(file).substr(start, end - start);
    if (!part.empty() && part != ".") {
      if (!plain.empty()) plain.push_back('/');
      plain.append(part);
    }
    start = end + 1;
  }
  if (plain.empty()) return false;
  file = std::move(plain);
  return true;
}

bool check_workbook(manifest_workbook& record, std::size_t line, manifest_problem& p) {
  if (!is_inside_folder(record.file)) return refuse_outside(record.file, line, p);
  const std::string as_written = record.file;
  if (!spell_plainly(record.file)) return refuse_outside(as_written, line, p);
  if (record.sha256.empty()) {
    p.line = line;
    p.what = "sha256 is empty";
    return false;
  }
  if (!is_sha256_text(record.sha256)) {
    p.line = line;
    p.what = "sha256 is not 64 hex digits: " + record.sha256;
    return false;
  }
  lower_case_digest(record);
  return true;
}

bool read_shares(csv_reader& reader, const std::function<bool(std::string_view)>& is_workbook_file,
                 std::vector<manifest_share>& records, manifest_problem& problem) {
  records.clear();
  auto check = [&](manifest_share& record, std::size_t line, manifest_problem& p) {
    if (!is_inside_folder(record.file)) return refuse_outside(record.file, line, p);
    const std::string as_written = record.file;
    if (!spell_plainly(record.file)) return refuse_outside(as_written, line, p);
    if (!is_workbook_file(record.file)) {
      p.line = line;
      p.what = "the file " + record.file + " is not in workbooks.csv";
      return false;
    }
    return true;
  };
  std::vector<const column<S>*> order;
  return read_manifest<S>(
      shares_manifest_name, share_columns, reader, order, problem, check,
      [&](manifest_share&& r, std::size_t, std::size_t, std::string_view, manifest_problem&) {
        records.push_back(std::move(r));
        return true;
      });
}

// FNV-1a: it tells a changed record from the one checked, which is all it is for.
std::uint64_t checksum_of(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

// One record from its bytes, checked by every rule of the first reading but the file's being
// named once, which needs the other records.
bool make_record(const std::vector<const column<W>*>& order, std::string_view bytes,
                 manifest_workbook& record) {
  csv_reader reader(bytes);
  csv_row row;
  record = {};
  std::string what;
  manifest_problem problem;
  return reader.next(row) && reader.offset() == bytes.size() && row.fields.size() == order.size() &&
         fill_record(order, row, record, what) && check_workbook(record, row.line, problem);
}

std::vector<const column<W>*> columns_of(const std::vector<std::size_t>& order) {
  std::vector<const column<W>*> columns;
  for (std::size_t c : order) columns.push_back(&workbook_columns[c]);
  return columns;
}

}  // namespace

bool workbooks_manifest::make(std::size_t k, std::string_view bytes,
                              manifest_workbook& record) const {
  if (bytes.size() != length(k) || checksum_of(bytes) != checksums_[k]) return false;
  if (!make_record(columns_of(order_), bytes, record)) return false;
  // Still the file it was checked for: no other record's.
  auto [first, last] = by_file_.equal_range(checksum_of(record.file));
  return std::any_of(first, last, [k](const auto& entry) { return entry.second == k; });
}

bool workbooks_manifest::record_names(std::size_t k, std::string_view file,
                                      const manifest_fetch& fetch) const {
  std::string bytes;
  manifest_workbook record;
  return fetch(start(k), length(k), bytes) && make(k, bytes, record) && record.file == file;
}

bool workbooks_manifest::names_file(std::string_view file, const manifest_fetch& fetch) const {
  auto [first, last] = by_file_.equal_range(checksum_of(file));
  return std::any_of(first, last,
                     [&](const auto& entry) { return record_names(entry.second, file, fetch); });
}

bool read_workbooks_manifest(const csv_source& source, const manifest_fetch& fetch,
                             workbooks_manifest& manifest, manifest_problem& problem) {
  manifest = {};
  std::vector<const column<W>*> order;
  csv_reader reader(source, longest_manifest_record);
  auto keep = [&](manifest_workbook&& record, std::size_t start, std::size_t line,
                  std::string_view bytes, manifest_problem& p) {
    std::uint64_t file_checksum = checksum_of(record.file);
    auto [first, last] = manifest.by_file_.equal_range(file_checksum);
    for (auto at = first; at != last; ++at) {
      // The earlier record is read again to be sure, and is then checked again too.
      std::size_t k = at->second;
      std::string earlier;
      manifest_workbook other;
      if (!fetch(manifest.starts_[k], manifest.starts_[k + 1] - manifest.starts_[k], earlier) ||
          !make_record(order, earlier, other) || checksum_of(earlier) != manifest.checksums_[k]) {
        p.line = line;
        p.what = "the file changed while it was read";
        return false;
      }
      if (other.file == record.file) {
        p.line = line;
        p.file.clear();
        append_shown(p.file, record.file);
        p.also_on = manifest.lines_[k];
        return false;
      }
    }
    if (manifest.starts_.empty()) manifest.starts_.push_back(start);
    manifest.starts_.push_back(start + bytes.size());
    manifest.lines_.push_back(line);
    manifest.checksums_.push_back(checksum_of(bytes));
    manifest.by_file_.emplace(file_checksum, manifest.lines_.size() - 1);
    return true;
  };
  if (!read_manifest<W>(workbooks_manifest_name, workbook_columns, reader, order, problem,
                        check_workbook, keep)) {
    manifest = {};
    return false;
  }
  for (const column<W>* c : order)
    manifest.order_.push_back(static_cast<std::size_t>(c - workbook_columns));
  manifest.starts_.shrink_to_fit();
  manifest.lines_.shrink_to_fit();
  manifest.checksums_.shrink_to_fit();
  return true;
}

namespace {

csv_source source_of(std::string_view text) {
  return [text, at = std::size_t{0}](char* into, std::size_t most) mutable {
    std::size_t n = std::min(most, text.size() - at);
    text.substr(at, n).copy(into, n);
    at += n;
    return static_cast<std::ptrdiff_t>(n);
  };
}

manifest_fetch fetch_of(std::string_view text) {
  return [text](std::size_t start, std::size_t length, std::string& bytes) {
    if (start > text.size() || length > text.size() - start) return false;
    bytes.assign(text.substr(start, length));
    return true;
  };
}

}  // namespace

bool read_workbooks_manifest(std::string_view text, workbooks_manifest& manifest,
                             manifest_problem& problem) {
  return read_workbooks_manifest(source_of(text), fetch_of(text), manifest, problem);
}

bool read_workbooks_manifest(std::string_view text, std::vector<manifest_workbook>& records,
                             manifest_problem& problem) {
  records.clear();
  workbooks_manifest manifest;
  if (!read_workbooks_manifest(text, manifest, problem)) return false;
  for (std::size_t k = 0; k < manifest.size(); ++k) {
    manifest_workbook record;
    if (!manifest.make(k, text.substr(manifest.start(k), manifest.length(k)), record)) {
      records.clear();
      return false;
    }
    records.push_back(std::move(record));
  }
  return true;
}

bool read_shares_manifest(const csv_source& source,
                          const std::function<bool(std::string_view)>& is_workbook_file,
                          std::vector<manifest_share>& records, manifest_problem& problem) {
  csv_reader reader(source, longest_manifest_record);
  return read_shares(reader, is_workbook_file, records, problem);
}

bool read_shares_manifest(std::string_view text, const std::vector<manifest_workbook>& workbooks,
                          std::vector<manifest_share>& records, manifest_problem& problem) {
  std::unordered_set<std::string> files;
  for (const manifest_workbook& w : workbooks) files.insert(w.file);
  csv_reader reader(source_of(text), longest_manifest_record);
  return read_shares(
      reader, [&](std::string_view file) { return files.contains(std::string(file)); }, records,
      problem);
}

}  // namespace eulcp
