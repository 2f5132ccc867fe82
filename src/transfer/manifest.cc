#include "transfer/manifest.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <unordered_set>
#include <variant>

#include "transfer/csv_reader.h"
#include "transfer/csv_record.h"

namespace eulcp {
namespace {

template <class Record>
using member = std::variant<std::string Record::*, std::int64_t Record::*,
                            std::optional<std::int64_t> Record::*>;

template <class Record>
struct column {
  std::string_view name;
  bool required;
  member<Record> field;
};

using W = manifest_workbook;
constexpr column<W> workbook_columns[] = {
    {"file", true, &W::file},
    {"owner", true, &W::owner},
    {"name", true, &W::name},
    {"bytes", true, &W::bytes},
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

bool whole_number(std::string_view text, std::int64_t& value) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [stop, fault] = std::from_chars(text.data(), end, value);
  return fault == std::errc() && stop == end;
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
      std::int64_t& value = record.*(*whole);
      if (text.empty()) {
        what = std::string(c.name) + " is empty";
        return false;
      }
      if (text.front() == '-' || !whole_number(text, value)) {
        what = std::string(c.name) + " is not a number: " + text;
        return false;
      }
    } else if (auto number = std::get_if<std::optional<std::int64_t> Record::*>(&c.field)) {
      std::int64_t value = 0;
      if (text.empty()) continue;
      if (!whole_number(text, value)) {
        what = std::string(c.name) + " is not a number: " + text;
        return false;
      }
      record.*(*number) = value;
    } else {
      record.*std::get<std::string Record::*>(c.field) = std::move(text);
    }
  }
  return true;
}

// Reads a manifest's records one by one: `check` sees each one filled, and may refuse it; `keep`
// takes it with the offset in the text where it begins. `order` tells which column each field of
// a record fills.
template <class Record, class Check, class Keep>
bool read_manifest(std::string_view manifest, std::span<const column<Record>> columns,
                   std::string_view text, std::vector<const column<Record>*>& order,
                   manifest_problem& problem, Check check, Keep keep) {
  order.clear();
  problem = {manifest, 0, {}, false, {}};
  auto refuse = [&](std::size_t line, std::string what) {
    problem.line = line;
    problem.what = std::move(what);
    return false;
  };
  csv_reader reader(text);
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
    keep(std::move(record), start);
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
  problem.file = file;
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

bool check_workbook(manifest_workbook& record, std::size_t line, manifest_problem& p) {
  if (!is_inside_folder(record.file)) return refuse_outside(record.file, line, p);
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

bool read_shares(std::string_view text, const std::unordered_set<std::string>& files,
                 std::vector<manifest_share>& records, manifest_problem& problem) {
  records.clear();
  auto check = [&](manifest_share& record, std::size_t line, manifest_problem& p) {
    if (!is_inside_folder(record.file)) return refuse_outside(record.file, line, p);
    if (!files.contains(record.file)) {
      p.line = line;
      p.what = "the file " + record.file + " is not in workbooks.csv";
      return false;
    }
    return true;
  };
  std::vector<const column<S>*> order;
  return read_manifest<S>(
      shares_manifest_name, share_columns, text, order, problem, check,
      [&](manifest_share&& r, std::size_t) { records.push_back(std::move(r)); });
}

}  // namespace

// FNV-1a: it tells a changed record from the one checked, which is all it is for.
std::uint64_t checksum_of(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

bool workbooks_manifest::make(std::size_t k, std::string_view bytes,
                              manifest_workbook& record) const {
  if (bytes.size() != length(k) || checksum_of(bytes) != checksums_[k]) return false;
  std::vector<const column<W>*> order;
  for (std::size_t c : order_) order.push_back(&workbook_columns[c]);
  csv_reader reader(bytes);
  csv_row row;
  record = {};
  std::string what;
  if (!reader.next(row) || row.fields.size() != order.size() ||
      !fill_record(order, row, record, what))
    return false;
  lower_case_digest(record);
  return true;
}

bool read_workbooks_manifest(std::string_view text, workbooks_manifest& manifest,
                             manifest_problem& problem) {
  manifest = {};
  std::vector<const column<W>*> order;
  bool read = read_manifest<W>(
      workbooks_manifest_name, workbook_columns, text, order, problem, check_workbook,
      [&](manifest_workbook&&, std::size_t start) { manifest.starts_.push_back(start); });
  if (!read) {
    manifest = {};
    return false;
  }
  manifest.starts_.push_back(text.size());
  for (std::size_t k = 0; k + 1 < manifest.starts_.size(); ++k)
    manifest.checksums_.push_back(
        checksum_of(text.substr(manifest.starts_[k], manifest.length(k))));
  for (const column<W>* c : order)
    manifest.order_.push_back(static_cast<std::size_t>(c - workbook_columns));
  manifest.starts_.shrink_to_fit();
  return true;
}

bool read_workbooks_manifest(std::string_view text, std::vector<manifest_workbook>& records,
                             manifest_problem& problem) {
  records.clear();
  std::vector<const column<W>*> order;
  return read_manifest<W>(
      workbooks_manifest_name, workbook_columns, text, order, problem, check_workbook,
      [&](manifest_workbook&& r, std::size_t) { records.push_back(std::move(r)); });
}

bool read_shares_manifest(std::string_view text, const std::unordered_set<std::string>& files,
                          std::vector<manifest_share>& records, manifest_problem& problem) {
  return read_shares(text, files, records, problem);
}

bool read_shares_manifest(std::string_view text, const std::vector<manifest_workbook>& workbooks,
                          std::vector<manifest_share>& records, manifest_problem& problem) {
  std::unordered_set<std::string> files;
  for (const manifest_workbook& w : workbooks) files.insert(w.file);
  return read_shares(text, files, records, problem);
}

}  // namespace eulcp
