// An interrupt of the run (Ctrl+C, SIGTERM, SIGHUP): the first one is recorded, and the calls in
// progress on the open sessions are broken so that the run sees it at once. Process-wide, as
// signals are.
#pragma once

#include <memory>

namespace eulcp {

class session;

namespace interruption {

// The reaction the platform calls for the first interrupt, outside any signal handler: breaks
// the call in progress on every open session, once.
void react(int signal_number);

// The signal that interrupted the run, or 0. Asking is noticing: from then on nothing is broken,
// so that the rollbacks that follow run undisturbed.
int notice();

// From here on the run goes to its end whatever comes, for a step that nothing can undo once it
// is sent (a folder renamed into place): an interrupt that comes now neither breaks a call nor
// counts as one. An interrupt that came before was to be noticed before.
void settle();

// Whether an interrupt came, without noticing it: for the waits inside an engine's calls.
bool pending();

// The sessions an interrupt breaks: each from its connect until just before it ends. False when
// a break of the session is still under way after a while (a client that hangs in it): the
// session must not end then, and `keep` holds it until the process ends, when the server rolls
// back what it left open.
void watch(session& s);
bool forget(session& s);
void keep(std::unique_ptr<session> s);

}  // namespace interruption
}  // namespace eulcp
