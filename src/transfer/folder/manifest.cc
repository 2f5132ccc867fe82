#include "transfer/folder/manifest.h"

#include "db/host_types.h"

#include <algorithm>
#include <charconv>
#include <random>
#include <span>
#include <unordered_map>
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
constexpr number_range document_bytes{0, longest_document};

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

// A record's fields into `record`, checked as on the first reading but for what needs the other
// records.
template <class Record, class Check>
bool remake(const std::vector<const column<Record>*>& order, const csv_row& row, Record& record,
            Check check) {
  record = {};
  csv_row fields = row;
  std::string what;
  manifest_problem problem;
  return fields.fields.size() == order.size() && fill_record(order, fields, record, what) &&
         check(record, row.line, problem);
}

template <class Record>
std::vector<const column<Record>*> columns_of(std::span<const column<Record>> columns,
                                              const std::vector<std::size_t>& order) {
  std::vector<const column<Record>*> chosen;
  for (std::size_t c : order) chosen.push_back(&columns[c]);
  return chosen;
}

template <class Record>
std::vector<std::size_t> places_of(std::span<const column<Record>> columns,
                                   const std::vector<const column<Record>*>& order) {
  std::vector<std::size_t> places;
  for (const column<Record>* c : order)
    places.push_back(static_cast<std::size_t>(c - columns.data()));
  return places;
}

std::uint64_t drawn_seed() {
  std::random_device device;
  return (std::uint64_t{device()} << 32) ^ device();
}

bool check_share(manifest_share& record, std::size_t line, manifest_problem& p) {
  if (!is_inside_folder(record.file)) return refuse_outside(record.file, line, p);
  const std::string as_written = record.file;
  if (!spell_plainly(record.file)) return refuse_outside(as_written, line, p);
  return true;
}

void changed_while_read(std::string_view manifest, std::size_t line, manifest_problem& p) {
  p = {manifest, line, "the file changed while it was read", false, {}};
}

}  // namespace

std::uint32_t workbooks_manifest::file_hash(std::string_view file) const {
  std::uint64_t h = manifest_checksum(file, 14695981039346656037ull ^ seed_);
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ull;
  return static_cast<std::uint32_t>(h >> 32);
}

bool workbooks_manifest::may_name(std::string_view file) const {
  return std::binary_search(file_hashes_.begin(), file_hashes_.end(), file_hash(file));
}

workbooks_manifest::records::step workbooks_manifest::records::next(const manifest_fetch& fetch,
                                                                    manifest_workbook& record) {
  switch (rereader_.next(fetch, row_)) {
    case manifest_rereader::step::end:
      return step::end;
    case manifest_rereader::step::changed:
      return step::changed;
    case manifest_rereader::step::row:
      break;
  }
  std::span<const column<W>> columns(workbook_columns);
  return remake(columns_of(columns, manifest_->order_), row_, record, check_workbook)
             ? step::record
             : step::changed;
}

bool read_workbooks_manifest(const csv_source& source, const manifest_fetch& fetch,
                             workbooks_manifest& manifest, manifest_problem& problem) {
  manifest = {};
  manifest.seed_ = drawn_seed();
  std::vector<const column<W>*> order;
  csv_reader reader(source, longest_manifest_record);
  auto keep = [&](manifest_workbook&& record, std::size_t start, std::size_t line,
                  std::string_view bytes, manifest_problem&) {
    manifest.chunks_.add(start, line, bytes);
    manifest.file_hashes_.push_back(manifest.file_hash(record.file));
    ++manifest.count_;
    return true;
  };
  bool read = read_manifest<W>(workbooks_manifest_name, workbook_columns, reader, order, problem,
                               check_workbook, keep);
  manifest.chunks_.close();
  manifest.order_ = places_of<W>(workbook_columns, order);
  std::sort(manifest.file_hashes_.begin(), manifest.file_hashes_.end());

  // A file named twice: the records whose files share a hash are read again to tell, the first
  // fault of the manifest reported, whether that or the one that stopped the reading.
  std::vector<std::uint32_t> shared;
  for (std::size_t i = 1; i < manifest.file_hashes_.size(); ++i)
    if (manifest.file_hashes_[i] == manifest.file_hashes_[i - 1] &&
        (shared.empty() || shared.back() != manifest.file_hashes_[i]))
      shared.push_back(manifest.file_hashes_[i]);
  if (!shared.empty()) {
    std::unordered_map<std::string, std::size_t> lines;
    workbooks_manifest::records records(manifest);
    manifest_workbook record;
    for (;;) {
      workbooks_manifest::records::step step = records.next(fetch, record);
      if (step == workbooks_manifest::records::step::end) break;
      if (step == workbooks_manifest::records::step::changed) {
        changed_while_read(workbooks_manifest_name, records.line(), problem);
        read = false;
        break;
      }
      if (!std::binary_search(shared.begin(), shared.end(), manifest.file_hash(record.file)))
        continue;
      auto [at, first] = lines.emplace(record.file, records.line());
      if (!first) {
        problem = {workbooks_manifest_name, records.line(), {}, false, {}, at->second};
        append_shown(problem.file, record.file);
        read = false;
        break;
      }
    }
  }
  if (!read) manifest = {};
  return read;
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

bool read_workbooks_manifest(std::string_view text, std::vector<manifest_workbook>& records,
                             manifest_problem& problem) {
  records.clear();
  workbooks_manifest manifest;
  manifest_fetch fetch = fetch_of(text);
  if (!read_workbooks_manifest(source_of(text), fetch, manifest, problem)) return false;
  workbooks_manifest::records again(manifest);
  manifest_workbook record;
  workbooks_manifest::records::step step;
  while ((step = again.next(fetch, record)) == workbooks_manifest::records::step::record)
    records.push_back(std::move(record));
  if (step == workbooks_manifest::records::step::changed) records.clear();
  return step == workbooks_manifest::records::step::end;
}

bool shares_manifest::make(const csv_row& row, manifest_share& share) const {
  std::span<const column<S>> columns(share_columns);
  return remake(columns_of(columns, order_), row, share, check_share);
}

void shares_manifest::shares_by_workbook::rewind() {
  rereader_.rewind();
  pending_.reset();
  ended_ = false;
}

bool shares_manifest::shares_by_workbook::read_pending(const manifest_fetch& fetch) {
  if (pending_ || ended_) return true;
  switch (rereader_.next(fetch, row_)) {
    case manifest_rereader::step::end:
      ended_ = true;
      return true;
    case manifest_rereader::step::changed:
      return false;
    case manifest_rereader::step::row:
      break;
  }
  pending_.emplace();
  return manifest_->make(row_, *pending_);
}

shares_manifest::shares_by_workbook::step shares_manifest::shares_by_workbook::next(
    const manifest_fetch& fetch, std::string_view file, std::vector<manifest_share>& shares) {
  shares.clear();
  if (!manifest_->in_step_) {
    const std::vector<manifest_share>& held = manifest_->held_;
    auto at =
        std::lower_bound(held.begin(), held.end(), file,
                         [](const manifest_share& s, std::string_view f) { return s.file < f; });
    for (; at != held.end() && at->file == file; ++at) shares.push_back(*at);
    return step::shares;
  }
  for (;;) {
    if (!read_pending(fetch)) return step::changed;
    if (!pending_ || pending_->file != file) return step::shares;
    shares.push_back(std::move(*pending_));
    pending_.reset();
  }
}

bool read_shares_manifest(const csv_source& source, const workbooks_manifest& workbooks,
                          const manifest_fetch& workbooks_fetch, const manifest_fetch& fetch,
                          shares_manifest& manifest, manifest_problem& problem) {
  manifest = {};
  // The shares are first taken to come in the order of workbooks.csv: each is matched with the
  // first record from the last one matched on that names its file.
  workbooks_manifest::records records(workbooks);
  manifest_workbook current;
  bool current_read = false;
  bool workbooks_changed = false;
  std::size_t changed_line = 0;
  auto in_step_with = [&](std::string_view file) {
    while (!current_read || current.file != file) {
      workbooks_manifest::records::step step = records.next(workbooks_fetch, current);
      current_read = step == workbooks_manifest::records::step::record;
      if (step == workbooks_manifest::records::step::changed) {
        workbooks_changed = true;
        changed_line = records.line();
      }
      if (!current_read) return false;
    }
    return true;
  };
  auto check = [&](manifest_share& record, std::size_t line, manifest_problem& p) {
    if (!check_share(record, line, p)) return false;
    if (!workbooks.may_name(record.file)) {
      p.line = line;
      p.what = "the file " + record.file + " is not in workbooks.csv";
      return false;
    }
    return true;
  };
  auto keep = [&](manifest_share&& record, std::size_t start, std::size_t line,
                  std::string_view bytes, manifest_problem& p) {
    manifest.chunks_.add(start, line, bytes);
    if (manifest.in_step_ && !in_step_with(record.file)) {
      if (workbooks_changed) {
        changed_while_read(workbooks_manifest_name, changed_line, p);
        return false;
      }
      manifest.in_step_ = false;
    }
    return true;
  };
  std::vector<const column<S>*> order;
  csv_reader reader(source, longest_manifest_record);
  bool read =
      read_manifest<S>(shares_manifest_name, share_columns, reader, order, problem, check, keep);
  manifest.chunks_.close();
  manifest.order_ = places_of<S>(share_columns, order);
  if (manifest.in_step_ || workbooks_changed) {
    if (!read) manifest = {};
    return read;
  }

  // In another order, the shares are held, and each file is looked for among the records: the
  // hash that let a share through may be another file's.
  std::vector<std::size_t> lines;
  {
    manifest_rereader shares_again(manifest.chunks_);
    csv_row row;
    manifest_rereader::step step;
    while ((step = shares_again.next(fetch, row)) == manifest_rereader::step::row) {
      manifest.held_.emplace_back();
      if (!manifest.make(row, manifest.held_.back())) break;
      lines.push_back(row.line);
    }
    if (step != manifest_rereader::step::end) {
      changed_while_read(shares_manifest_name, row.line, problem);
      manifest = {};
      return false;
    }
  }
  std::vector<std::size_t> by_file(manifest.held_.size());
  for (std::size_t i = 0; i < by_file.size(); ++i) by_file[i] = i;
  std::stable_sort(by_file.begin(), by_file.end(), [&](std::size_t a, std::size_t b) {
    return manifest.held_[a].file < manifest.held_[b].file;
  });
  std::vector<bool> named(manifest.held_.size(), false);
  records.rewind();
  for (;;) {
    workbooks_manifest::records::step step = records.next(workbooks_fetch, current);
    if (step == workbooks_manifest::records::step::end) break;
    if (step == workbooks_manifest::records::step::changed) {
      changed_while_read(workbooks_manifest_name, records.line(), problem);
      manifest = {};
      return false;
    }
    auto at = std::lower_bound(
        by_file.begin(), by_file.end(), current.file,
        [&](std::size_t i, const std::string& f) { return manifest.held_[i].file < f; });
    for (; at != by_file.end() && manifest.held_[*at].file == current.file; ++at) named[*at] = true;
  }
  auto unnamed = std::find(named.begin(), named.end(), false);
  if (unnamed != named.end()) {
    const manifest_share& share = manifest.held_[static_cast<std::size_t>(unnamed - named.begin())];
    problem = {shares_manifest_name,
               lines[static_cast<std::size_t>(unnamed - named.begin())],
               "the file " + share.file + " is not in workbooks.csv",
               false,
               {}};
    read = false;
  }
  if (!read) {
    manifest = {};
    return false;
  }
  std::vector<manifest_share> ordered;
  ordered.reserve(by_file.size());
  for (std::size_t i : by_file) ordered.push_back(std::move(manifest.held_[i]));
  manifest.held_ = std::move(ordered);
  return true;
}

bool read_shares_manifest(std::string_view text, const std::vector<manifest_workbook>& workbooks,
                          std::vector<manifest_share>& records, manifest_problem& problem) {
  records.clear();
  std::string workbooks_text = workbooks_header();
  for (const manifest_workbook& w : workbooks) workbooks_text += workbook_record(w);
  workbooks_manifest checked;
  manifest_fetch workbooks_fetch = fetch_of(workbooks_text);
  if (!read_workbooks_manifest(source_of(workbooks_text), workbooks_fetch, checked, problem))
    return false;
  shares_manifest manifest;
  manifest_fetch fetch = fetch_of(text);
  if (!read_shares_manifest(source_of(text), checked, workbooks_fetch, fetch, manifest, problem))
    return false;
  // In the order of shares.csv.
  manifest_rereader again(manifest.chunks_);
  csv_row row;
  while (again.next(fetch, row) == manifest_rereader::step::row) {
    records.emplace_back();
    if (!manifest.make(row, records.back())) return false;
  }
  return true;
}

}  // namespace eulcp
