// CSV as RFC 4180 reads it, from a text in memory or from a source read a piece at a time.
#pragma once

#include <cstddef>
#include <functional>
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

// Gives the next bytes of a text: at most `most` of them into `into`, their number, 0 at the end
// of the text, -1 when they cannot be read.
using csv_source = std::function<std::ptrdiff_t(char* into, std::size_t most)>;

// The records of a text one after the other. Records end in CR LF or LF, the last one also at
// the end of the text; a field in double quotes may hold commas, line breaks and doubled double
// quotes; a UTF-8 byte order mark at the start is skipped. An empty line is a record of one empty
// field. A double quote inside an unquoted field, anything but a comma or a line end after a
// closing double quote, a quoted field that never closes and a CR without an LF outside quotes
// are faults.
class csv_reader {
 public:
  // A text held whole in memory.
  explicit csv_reader(std::string_view text);
  // A part of a text that begins with a whole record on line `first_line`: no byte order mark is
  // looked for.
  csv_reader(std::string_view part, std::size_t first_line);
  // A text read from `source` as far as the records need it: no more than one record, at most
  // `longest_record` bytes, is held at a time, so that whatever the text's size the memory stays
  // bounded. A longer record is a fault, and so is a source that fails.
  csv_reader(csv_source source, std::size_t longest_record);

  // The next record into `row`; false at the end of the text and at a fault (then failed()).
  bool next(csv_row& row);
  bool failed() const { return !error_.what.empty(); }
  // Where in the text the next record begins.
  std::size_t offset() const { return base_ + at_; }
  // The bytes of the record next() gave last, as they are in the text; valid until next() is
  // called again.
  std::string_view record_bytes() const { return text_.substr(record_start_, at_ - record_start_); }
  const csv_error& error() const { return error_; }

 private:
  enum class step { record, end, fault, more };
  step parse(csv_row& row);
  bool fill();  // more of the source's bytes behind the current record's
  bool fail(std::size_t line, std::string what);

  std::string_view text_;  // what is in memory of the text, from offset base_
  std::size_t base_ = 0;
  std::size_t at_ = 0;
  std::size_t record_start_ = 0;
  std::size_t line_ = 1;
  csv_error error_;
  // Only for a text read from a source:
  csv_source source_;
  std::size_t longest_ = 0;
  std::string buffer_;
  bool ended_ = true;  // the source has nothing more
  bool started_ = false;
};

}  // namespace eulcp
