// The workbook file as the dump writes it: whole or empty, never partial.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace eulcp {

// An existing regular file at the path is emptied at open, the document goes to a new file created
// exclusively beside it (".NAME.eulcp-XXXXXXXX", NAME cut short when the whole would be too long)
// and is renamed over it when complete. A link is written through: the file it points at, existing
// or not, is the one replaced. An existing non-regular file (a pipe, a terminal, a device) is
// written directly. Destroying the writer before commit() removes the new file.
class workbook_file_writer {
 public:
  workbook_file_writer() = default;
  workbook_file_writer(const workbook_file_writer&) = delete;
  workbook_file_writer& operator=(const workbook_file_writer&) = delete;
  ~workbook_file_writer();

  // False when the path cannot be written; nothing is created then.
  bool open(std::string_view path);
  // False at the first failure.
  bool write(const unsigned char* bytes, std::size_t count);
  // Closes and puts the document in place; false when the close or the rename failed.
  bool commit();

 private:
  void discard();

  platform::output_file file_;
  std::string target_;
  std::string temporary_;  // empty when writing directly
};

}  // namespace eulcp
