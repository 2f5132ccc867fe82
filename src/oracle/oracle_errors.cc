#include "oracle/oracle_errors.h"

#include <array>
#include <string>
#include <string_view>

#include "oracle/oracle_messages.h"

namespace eulcp {
namespace {

// The first line of a client message, without the blanks at its end.
std::string_view first_line(std::string_view text) {
  text = text.substr(0, text.find_first_of("\r\n"));
  std::size_t end = text.find_last_not_of(" \t");
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// Oracle's messages stay well under this; a longer one is cut by the client, not overrun.
using record_text = std::array<oci::oratext, 2048>;

// The first line of the first record, or empty when there is none.
std::string_view read_record(oci::error_get_fn error_get, oci::handle* handle, oci::ub4 handle_type,
                             record_text& text, oci::sb4& code) {
  oci::sword got = error_get(handle, 1, nullptr, &code, text.data(),
                             static_cast<oci::ub4>(text.size()), handle_type);
  text.back() = 0;  // a client that fills the room leaves no terminator
  if (!oci_succeeded(got)) return {};
  return first_line(reinterpret_cast<const char*>(text.data()));
}

}  // namespace

std::string oci_warning(oci::error_get_fn error_get, oci::handle* handle) {
  if (handle == nullptr) return {};
  record_text text{};
  oci::sb4 code = 0;
  return std::string(read_record(error_get, handle, oci::htype_error, text, code));
}

db_status oci_failure(oci::error_get_fn error_get, oci::handle* handle, oci::ub4 handle_type,
                      oci::sword rc) {
  if (rc == oci::invalid_handle || handle == nullptr)
    return {oracle_text::client_call_code, oracle_text::invalid_handle()};
  record_text text{};
  oci::sb4 code = 0;
  std::string_view message = read_record(error_get, handle, handle_type, text, code);
  if (message.empty()) return {oracle_text::client_call_code, oracle_text::no_error_record(rc)};
  return {code > 0 ? -code : oracle_text::client_call_code, std::string(message)};
}

}  // namespace eulcp
