// What a run has to say, worded but not yet printed: the run prints it where and when it goes.
#pragma once

#include <string>
#include <vector>

namespace eulcp {

struct message {
  enum class stream {
    notes,   // standard output, or standard error when a list writes CSV there
    data,    // standard output always: a list's rows
    errors,  // standard error always
  };
  stream to = stream::notes;
  std::string text;
};

// What went wrong, in the order it was found.
using report = std::vector<message>;

}  // namespace eulcp
