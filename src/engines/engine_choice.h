// Which engine serves a connect text: the embedded one for an identifier "sqlite:PATH", Oracle's
// client for any other. The common layer opens its sessions through this and knows no engine.
#pragma once

#include <memory>
#include <string_view>

#include "db/runtime.h"
#include "db/session.h"
#include "oracle/oracle_engine.h"

namespace eulcp {

class engine_choice {
 public:
  engine_choice();
  engine_choice(const engine_choice&) = delete;
  engine_choice& operator=(const engine_choice&) = delete;

  // Opens a session; on failure returns null and says why in `status`. An Oracle text that names
  // a user and no password asks for it on the terminal first, when there is one.
  std::unique_ptr<session> open(std::string_view connect_text, db_status& status);

  // The opener a runtime connects with; the choice must outlive the runtime.
  session_opener opener() {
    return [this](std::string_view text, db_status& status) { return open(text, status); };
  }

 private:
  oracle_engine oracle_;
};

}  // namespace eulcp
