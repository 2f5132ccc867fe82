#include "oracle/oracle_errors.h"

#include <string>

#include "oracle/oracle_messages.h"

namespace eulcp {
namespace {

// Oracle's messages stay well under this; a longer one is cut by the client, not overrun.
constexpr std::size_t message_room = 2048;

}  // namespace

std::string_view first_line(std::string_view text) {
  text = text.substr(0, text.find_first_of("\r\n"));
  std::size_t end = text.find_last_not_of(" \t");
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

db_status oci_failure(const oci::functions& api, oci::handle* handle, oci::ub4 handle_type,
                      oci::sword rc) {
  if (rc == oci::invalid_handle || handle == nullptr)
    return {oracle_text::client_call_code, oracle_text::invalid_handle()};
  oci::oratext text[message_room] = {};
  oci::sb4 code = 0;
  oci::sword got = api.error_get(handle, 1, nullptr, &code, text, sizeof text, handle_type);
  text[message_room - 1] = 0;  // a client that fills the room leaves no terminator
  std::string_view message = first_line(reinterpret_cast<const char*>(text));
  if (!oci_succeeded(got) || message.empty())
    return {oracle_text::client_call_code, oracle_text::no_error_record(rc)};
  return {code > 0 ? -code : oracle_text::client_call_code, std::string(message)};
}

db_status oci_status(const oci::functions& api, oci::handle* error, oci::sword rc) {
  if (oci_succeeded(rc)) return db_ok();
  return oci_failure(api, error, oci::htype_error, rc);
}

}  // namespace eulcp
