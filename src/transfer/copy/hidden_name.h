// The hidden name beside a target under which a dump writes before it renames into place.
#pragma once

#include <functional>
#include <string>

namespace eulcp {

// Makes something new beside `target` under a name of its own, ".NAME.eulcp-XXXXXXXX" with 8
// random letters, never reusing a name: `create` makes it and returns false, errno set, when it
// cannot. The name holds the target's, cut where the two together would be too long for the
// folder, so that it fits wherever the target's fits. False when nothing was made.
bool create_hidden_beside(const std::string& target,
                          const std::function<bool(const std::string& name)>& create,
                          std::string& created);

}  // namespace eulcp
