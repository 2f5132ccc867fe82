// A connect text for Oracle that names a user and no password: as Oracle's own tools do, the
// password is asked for on the terminal, when there is one.
#pragma once

#include <string>
#include <string_view>

#include "db/connect_text.h"

namespace eulcp {

// USER@IDENTIFIER, or USER alone; never the external "/" and "/@IDENTIFIER", which need none.
bool asks_for_password(const connect_parts& parts);

// "Password for USER@IDENTIFIER: ", with the connect text as it was given.
std::string password_prompt(std::string_view connect_text);

}  // namespace eulcp
