#include "oracle/oracle_client.h"

#include <string>

#include "oracle/oracle_messages.h"
#include "platform/libraries.h"

namespace eulcp {
namespace {

template <typename Function>
bool resolve(const client_library& library, const char* name, Function& slot,
             std::string& missing) {
  slot = reinterpret_cast<Function>(library.symbol(name));
  if (slot == nullptr && missing.empty()) missing = name;
  return slot != nullptr;
}

// The name of the first entry point the library does not export, or empty.
std::string resolve_all(const client_library& library, oci::functions& f) {
  std::string missing;
  resolve(library, "OCIEnvNlsCreate", f.env_nls_create, missing);
  resolve(library, "OCIHandleAlloc", f.handle_alloc, missing);
  resolve(library, "OCIHandleFree", f.handle_free, missing);
  resolve(library, "OCIServerAttach", f.server_attach, missing);
  resolve(library, "OCIServerDetach", f.server_detach, missing);
  resolve(library, "OCIAttrSet", f.attr_set, missing);
  resolve(library, "OCIAttrGet", f.attr_get, missing);
  resolve(library, "OCISessionBegin", f.session_begin, missing);
  resolve(library, "OCISessionEnd", f.session_end, missing);
  resolve(library, "OCIStmtPrepare2", f.stmt_prepare2, missing);
  resolve(library, "OCIStmtRelease", f.stmt_release, missing);
  resolve(library, "OCIBindByName", f.bind_by_name, missing);
  resolve(library, "OCIDefineByPos", f.define_by_pos, missing);
  resolve(library, "OCIBindDynamic", f.bind_dynamic, missing);
  resolve(library, "OCIDefineDynamic", f.define_dynamic, missing);
  resolve(library, "OCIStmtExecute", f.stmt_execute, missing);
  resolve(library, "OCIStmtFetch2", f.stmt_fetch2, missing);
  resolve(library, "OCITransCommit", f.trans_commit, missing);
  resolve(library, "OCITransRollback", f.trans_rollback, missing);
  resolve(library, "OCIErrorGet", f.error_get, missing);
  resolve(library, "OCIBreak", f.break_call, missing);
  return missing;
}

}  // namespace

std::shared_ptr<const oracle_client> oracle_client::load(const std::vector<std::string>& names,
                                                         db_status& status) {
  std::string problem;
  client_library library = client_library::open_first(names, problem);
  if (!library.loaded()) {
    status = {oracle_text::no_client_code,
              problem.empty() ? oracle_text::no_client(platform::client_install_hint())
                              : oracle_text::client_not_loadable(problem)};
    return nullptr;
  }
  auto client = std::shared_ptr<oracle_client>(new oracle_client);
  client->library_ = library;
  if (std::string missing = resolve_all(library, client->api_); !missing.empty()) {
    status = {oracle_text::no_client_code, oracle_text::client_lacks(missing)};
    return nullptr;
  }
  client->env_ = oci_handle(client->calls_, oci::htype_env);
  if (status = client->calls_.create_environment(client->env_); status.failed()) return nullptr;
  return client;
}

}  // namespace eulcp
