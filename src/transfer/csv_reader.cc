#include "transfer/csv_reader.h"

#include <utility>

namespace eulcp {

csv_reader::csv_reader(std::string_view text) : text_(text) {
  if (text_.starts_with("\xEF\xBB\xBF")) at_ = 3;
}

bool csv_reader::fail(std::size_t line, std::string what) {
  error_ = {line, std::move(what)};
  at_ = text_.size();
  return false;
}

bool csv_reader::next(csv_row& row) {
  row.fields.clear();
  row.line = line_;
  if (failed() || at_ >= text_.size()) return false;
  std::string field;
  for (;;) {
    // One field, at_ on its first character.
    field.clear();
    if (at_ < text_.size() && text_[at_] == '"') {
      std::size_t opened_on = line_;
      ++at_;
      for (;;) {
        std::size_t quote = text_.find('"', at_);
        if (quote == std::string_view::npos) return fail(opened_on, "a quoted field is not closed");
        std::string_view part = text_.substr(at_, quote - at_);
        for (char c : part)
          if (c == '\n') ++line_;
        field.append(part);
        at_ = quote + 1;
        if (at_ < text_.size() && text_[at_] == '"') {
          field.push_back('"');
          ++at_;
          continue;
        }
        break;
      }
      if (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '\r' && text_[at_] != '\n')
        return fail(line_, "text after a closing quote");
    } else {
      std::size_t end = text_.find_first_of(",\r\n\"", at_);
      if (end == std::string_view::npos) end = text_.size();
      if (end < text_.size() && text_[end] == '"')
        return fail(line_, "a quote inside an unquoted field");
      field.append(text_.substr(at_, end - at_));
      at_ = end;
    }
    row.fields.push_back(field);
    // What ends the field: a comma, a line end or the end of the text.
    if (at_ >= text_.size()) return true;
    char c = text_[at_];
    if (c == ',') {
      ++at_;
      continue;
    }
    if (c == '\r') {
      if (at_ + 1 >= text_.size() || text_[at_ + 1] != '\n')
        return fail(line_, "a CR without an LF");
      ++at_;
    }
    ++at_;  // the LF
    ++line_;
    return true;
  }
}

bool read_csv(std::string_view text, std::vector<csv_row>& rows, csv_error& error) {
  rows.clear();
  csv_reader reader(text);
  csv_row row;
  while (reader.next(row)) rows.push_back(row);
  error = reader.error();
  return !reader.failed();
}

}  // namespace eulcp
