#include "oracle/oracle_messages.h"

namespace eulcp::oracle_text {

std::string no_client(std::string_view install_hint) {
  return "No Oracle client found: " + std::string(install_hint);
}

std::string client_not_loadable(std::string_view reason) {
  return "Oracle client does not load: " + std::string(reason);
}

std::string client_lacks(std::string_view symbol) {
  return "Oracle client has no " + std::string(symbol) + ": install a newer Oracle client";
}

std::string no_environment() {
  return "OCIEnvNlsCreate failed: check NLS_LANG and ORACLE_HOME";
}

std::string invalid_handle() {
  return "Oracle client refused a handle (OCI_INVALID_HANDLE)";
}

std::string no_error_record(int return_code) {
  return "Oracle client call failed with code " + std::to_string(return_code) +
         " and no error record";
}

}  // namespace eulcp::oracle_text
