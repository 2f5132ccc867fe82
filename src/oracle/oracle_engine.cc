#include "oracle/oracle_engine.h"

#include "oracle/oracle_client.h"
#include "oracle/oracle_handles.h"
#include "oracle/oracle_session.h"

namespace eulcp {

struct oracle_engine::client_state {
  std::unique_ptr<oracle_client> client;
  oci_handle env;  // declared after the client, so freed while the client is still there
};

oracle_engine::oracle_engine(std::vector<std::string> library_names)
    : library_names_(std::move(library_names)) {}
oracle_engine::~oracle_engine() = default;

std::unique_ptr<session> oracle_engine::connect(const connect_parts& parts, db_status& status) {
  if (!client_) {
    auto state = std::make_unique<client_state>();
    state->client = oracle_client::load(library_names_, status);
    if (!state->client) return nullptr;
    const oci_calls& calls = state->client->calls();
    state->env = oci_handle(calls, oci::htype_env);
    if (status = calls.create_environment(state->env); status.failed()) return nullptr;
    client_ = std::move(state);
  }
  return open_oracle_session(client_->client->calls(), client_->env.get(), parts, status);
}

}  // namespace eulcp
