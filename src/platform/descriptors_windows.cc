// The descriptors a run was given and the ones it opened itself, on Windows: no name reaches a
// handle of the process's own, so nothing of the run's is reached through file=.
#include <string>

#include "platform/files.h"

namespace eulcp::platform {

void note_inherited_descriptors() {}

bool names_run_descriptor(const std::string&, bool) {
  return false;
}

}  // namespace eulcp::platform
