#include "transfer/copy/file_size.h"

#include "platform/files.h"
#include "transfer/transfer_messages.h"

namespace eulcp {

std::int64_t file_size(const std::string& path, report& problems) {
  platform::file_facts facts;
  if (!platform::file_status(path, facts)) {
    problems.push_back(messages::file_status_problem());
    return 0;
  }
  return facts.size;
}

}  // namespace eulcp
