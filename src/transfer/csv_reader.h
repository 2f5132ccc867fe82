// CSV as RFC 4180 reads it, from a text already in memory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eulcp {

struct csv_row {
  std::size_t line = 0;  // the line of the text on which the record begins, from 1
  std::vector<std::string> fields;
};

struct csv_error {
  std::size_t line = 0;  // where the fault is
  std::string what;
};

// The records of a text one after the other. Records end in CR LF or LF, the last one also at
// the end of the text; a field in double quotes may hold commas, line breaks and doubled double
// quotes; a UTF-8 byte order mark at the start is skipped. An empty line is a record of one empty
// field. A double quote inside an unquoted field, anything but a comma or a line end after a
// closing double quote, a quoted field that never closes and a CR without an LF outside quotes
// are faults.
class csv_reader {
 public:
  explicit csv_reader(std::string_view text);

  // The next record into `row`; false at the end of the text and at a fault (then failed()).
  bool next(csv_row& row);
  bool failed() const { return !error_.what.empty(); }
  // Where in the text the next record begins.
  std::size_t offset() const { return at_; }
  const csv_error& error() const { return error_; }

 private:
  bool fail(std::size_t line, std::string what);

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  csv_error error_;
};

// Every record of a text; false, with the fault, at the first malformed one.
bool read_csv(std::string_view text, std::vector<csv_row>& rows, csv_error& error);

}  // namespace eulcp
