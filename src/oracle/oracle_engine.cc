#include "oracle/oracle_engine.h"

#include "oracle/oracle_client.h"
#include "oracle/oracle_errors.h"
#include "oracle/oracle_handles.h"
#include "oracle/oracle_messages.h"
#include "oracle/oracle_session.h"
#include "platform/libraries.h"

namespace eulcp {

struct oracle_engine::client_state {
  std::unique_ptr<oracle_client> client;
  oci_handle env;  // declared after the client, so freed while the client is still there
};

oracle_engine::oracle_engine() = default;
oracle_engine::oracle_engine(std::vector<std::string> library_names)
    : library_names_(std::move(library_names)) {}
oracle_engine::~oracle_engine() = default;

namespace {

// Names travel as UTF-8 whatever NLS_LANG says: the program's texts are UTF-8 on every platform.
// Threaded, because an interrupt breaks a call from a thread other than the one that waits in it.
db_status create_environment(const oci::functions& api, oci_handle& env) {
  oci::sword rc =
      api.env_nls_create(env.out(), oci::threaded_mode, nullptr, nullptr, nullptr, nullptr, 0,
                         nullptr, oci::charset_al32utf8, oci::charset_al32utf8);
  if (oci_succeeded(rc)) return db_ok();
  db_status status = env.get() != nullptr ? oci_failure(api, env.get(), oci::htype_env, rc)
                                          : db_status{oracle_text::no_client_code, {}};
  if (status.code == oracle_text::client_call_code || status.message.empty())
    status = {oracle_text::no_client_code, oracle_text::no_environment()};
  return status;
}

}  // namespace

std::unique_ptr<session> oracle_engine::connect(const connect_parts& parts, db_status& status) {
  if (!client_) {
    auto state = std::make_unique<client_state>();
    state->client = oracle_client::load(
        library_names_.empty() ? platform::client_library_names() : library_names_, status);
    if (!state->client) return nullptr;
    state->env = oci_handle(state->client->api(), oci::htype_env);
    if (status = create_environment(state->client->api(), state->env); status.failed())
      return nullptr;
    client_ = std::move(state);
  }
  return open_oracle_session(client_->client->api(), client_->env.get(), parts, status);
}

}  // namespace eulcp
