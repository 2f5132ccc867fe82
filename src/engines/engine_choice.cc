#include "engines/engine_choice.h"

#include "db/connect_text.h"
#include "engines/password_prompt.h"
#include "platform/libraries.h"
#include "platform/secrets.h"
#include "sqlite/sqlite_session.h"

namespace eulcp {

// The client is looked for under its usual names.
engine_choice::engine_choice() : oracle_(platform::client_library_names()) {}

std::unique_ptr<session> engine_choice::open(std::string_view connect_text, db_status& status) {
  connect_parts parts = split_connect_text(connect_text);
  if (parts.identifier.starts_with(embedded_prefix))
    return open_sqlite_session(parts.identifier.substr(embedded_prefix.size()), status);
  // A password is asked only of a user whose client is there to take it.
  if (!oracle_.load_client(status)) return nullptr;
  platform::typed_password typed;  // wiped when the logon is done
  if (asks_for_password(parts)) {
    switch (platform::read_password(password_prompt(connect_text), typed)) {
      case platform::password_answer::typed:
        parts.password = typed.view();
        break;
      case platform::password_answer::no_terminal:
        break;
      case platform::password_answer::interrupted:
        status = {ora_cancelled_code, std::string(ora_cancelled)};
        return nullptr;
    }
  }
  return oracle_.connect(parts, status);
}

}  // namespace eulcp
