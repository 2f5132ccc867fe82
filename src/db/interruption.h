// An interrupt of the run (Ctrl+C, SIGTERM, SIGHUP): the first one is recorded, and the calls in
// progress on the open sessions are broken so that the run sees it at once. Process-wide, as
// signals are.
#pragma once

namespace eulcp {

class session;

namespace interruption {

// The reaction the platform calls for the first interrupt, outside any signal handler: breaks
// the call in progress on every open session, again and again, until the run notices.
void react(int signal_number);

// The signal that interrupted the run, or 0. Asking is noticing: from then on nothing is broken,
// so that the rollbacks that follow run undisturbed.
int notice();

// Whether an interrupt came, without noticing it: for the waits inside an engine's calls.
bool pending();

// Called just before a commit is sent. From then on an interrupt can undo nothing: it breaks
// nothing, is neither noticed nor pending, and the run finishes and says what it committed.
// False, and nothing changed, when an interrupt came before: the commit must not be sent.
bool commit_begins();

// The sessions an interrupt breaks: each from its connect until just before it ends.
void watch(session& s);
void forget(session& s);

}  // namespace interruption
}  // namespace eulcp
