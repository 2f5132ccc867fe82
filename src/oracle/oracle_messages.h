// The Oracle engine's own texts, for what the client cannot say itself. The runtime keeps the
// first 70 characters of a message, so each says what is wrong, and what to do, within them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace eulcp::oracle_text {

// Codes below every ORA- number, for failures that come with no Oracle error record.
inline constexpr std::int32_t no_client_code = -20001;
inline constexpr std::int32_t client_call_code = -20002;

// No client library where the platform looks for it, with what to do about it.
std::string no_client(std::string_view install_hint);
// A client library found but not loadable, with the loader's reason.
std::string client_not_loadable(std::string_view reason);
// A library without an entry point the engine needs.
std::string client_lacks(std::string_view symbol);
std::string no_environment();
std::string invalid_handle();
std::string no_error_record(int return_code);

}  // namespace eulcp::oracle_text
