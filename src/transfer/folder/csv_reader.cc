#include "transfer/folder/csv_reader.h"

#include <utility>

namespace eulcp {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";
// What a source is asked for at a time: a buffer of many records, one read for them all.
constexpr std::size_t piece = 64 * 1024;

}  // namespace

csv_reader::csv_reader(std::string_view text) : text_(text) {
  if (text_.starts_with(byte_order_mark)) at_ = byte_order_mark.size();
  started_ = true;
}

csv_reader::csv_reader(std::string_view part, std::size_t first_line)
    : text_(part), line_(first_line) {
  started_ = true;
}

csv_reader::csv_reader(csv_source source, std::size_t longest_record)
    : source_(std::move(source)), longest_(longest_record), ended_(false) {}

bool csv_reader::fail(std::size_t line, std::string what) {
  error_ = {line, std::move(what)};
  at_ = record_start_ = text_.size();
  return false;
}

bool csv_reader::fill() {
  // What came before the current record is no longer needed.
  buffer_.erase(0, at_);
  base_ += at_;
  at_ = 0;
  text_ = buffer_;
  if (buffer_.size() > longest_)
    return fail(line_, "a record is longer than " + std::to_string(longest_) + " bytes");
  std::size_t held = buffer_.size();
  buffer_.resize(held + piece);
  std::ptrdiff_t got = source_(buffer_.data() + held, piece);
  buffer_.resize(held + (got > 0 ? static_cast<std::size_t>(got) : 0));
  text_ = buffer_;
  if (got < 0) return fail(line_, "the file could not be read");
  if (got == 0) ended_ = true;
  return true;
}

bool csv_reader::next(csv_row& row) {
  if (failed()) {
    row.fields.clear();
    return false;
  }
  while (!started_) {
    if (text_.size() >= byte_order_mark.size() || ended_) {
      if (text_.starts_with(byte_order_mark)) at_ = byte_order_mark.size();
      started_ = true;
    } else if (!fill()) {
      return false;
    }
  }
  for (;;) {
    std::size_t start = at_;
    std::size_t line = line_;
    switch (parse(row)) {
      case step::record:
        record_start_ = start;
        return true;
      case step::end:
      case step::fault:
        return false;
      case step::more:
        // The record reaches past what is in memory: it is read again once more is.
        at_ = start;
        line_ = line;
        if (!fill()) return false;
    }
  }
}

csv_reader::step csv_reader::parse(csv_row& row) {
  row.fields.clear();
  row.line = line_;
  if (at_ >= text_.size()) return ended_ ? step::end : step::more;
  std::string field;
  for (;;) {
    // One field, at_ on its first character.
    field.clear();
    if (at_ < text_.size() && text_[at_] == '"') {
      std::size_t opened_on = line_;
      ++at_;
      for (;;) {
        std::size_t quote = text_.find('"', at_);
        if (quote == std::string_view::npos) {
          if (!ended_) return step::more;
          fail(opened_on, "a quoted field is not closed");
          return step::fault;
        }
        std::string_view part = text_.substr(at_, quote - at_);
        for (char c : part)
          if (c == '\n') ++line_;
        field.append(part);
        at_ = quote + 1;
        // A quote at the end of what is in memory may be the first of a doubled one.
        if (at_ >= text_.size() && !ended_) return step::more;
        if (at_ < text_.size() && text_[at_] == '"') {
          field.push_back('"');
          ++at_;
          continue;
        }
        break;
      }
      if (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\r' && text_[at_] != '\n') {
        fail(line_, "text after a closing quote");
        return step::fault;
      }
    } else {
      std::size_t end = text_.find_first_of(",\r\n\"", at_);
      if (end == std::string_view::npos) {
        if (!ended_) return step::more;
        end = text_.size();
      }
      if (end < text_.size() && text_[end] == '"') {
        fail(line_, "a quote inside an unquoted field");
        return step::fault;
      }
      field.append(text_.substr(at_, end - at_));
      at_ = end;
    }
    // One at the start of the file says how it is encoded; anywhere else it would pass for part
    // of a name that no other reading of the file spells so.
    if (field.find(byte_order_mark) != std::string::npos) {
      fail(line_, "a byte-order mark inside the file");
      return step::fault;
    }
    row.fields.push_back(field);
    // What ends the field: a comma, a line end or the end of the text.
    if (at_ >= text_.size()) return ended_ ? step::record : step::more;
    char c = text_[at_];
    if (c == ',') {
      ++at_;
      continue;
    }
    if (c == '\r') {
      if (at_ + 1 >= text_.size() && !ended_) return step::more;
      if (at_ + 1 >= text_.size() || text_[at_ + 1] != '\n') {
        fail(line_, "a CR without an LF");
        return step::fault;
      }
      ++at_;
    }
    ++at_;  // the LF
    ++line_;
    return step::record;
  }
}

}  // namespace eulcp
