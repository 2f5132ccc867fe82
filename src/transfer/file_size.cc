#include "transfer/file_size.h"

#include <sys/stat.h>

#include "transfer/transfer_messages.h"

namespace eulcp {

std::int64_t file_size(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    print_file_status_problem();
    return 0;
  }
  return static_cast<std::int64_t>(st.st_size);
}

}  // namespace eulcp
