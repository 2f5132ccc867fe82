#include "transfer/folder/set_folder_writer.h"

#include "platform/files.h"
#include "transfer/folder/set_folder_writer_body.h"

namespace eulcp {
namespace set_folder_writing {

std::string without_trailing_separators(std::string_view folder) {
  std::string_view separators = platform::path_separators();
  std::size_t end = folder.find_last_not_of(separators);
  if (end == std::string_view::npos) return std::string(folder.substr(0, 1));
  return std::string(folder.substr(0, end + 1));
}

}  // namespace set_folder_writing

template class basic_set_folder_writer<platform::held_folder>;

}  // namespace eulcp
