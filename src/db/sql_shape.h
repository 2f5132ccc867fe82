// What both engines need to know of a catalogue SQL text: the INTO clause taken out, and where
// every remaining :bN placeholder stands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eulcp {

struct placeholder {
  int position;  // its place among all placeholders of the original text: the host variable bound
  int number;    // the N of :bN
};

struct sql_shape {
  std::string text;                 // the SQL to send, without the INTO clause
  std::vector<int> outputs;         // host variable positions that the INTO clause names
  std::vector<placeholder> inputs;  // the placeholders left in `text`, in text order
};

// Placeholders are counted outside quoted literals only. A text without INTO keeps every
// placeholder as an input.
sql_shape shape_sql(std::string_view sql);

}  // namespace eulcp
