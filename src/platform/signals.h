// Interrupts (Ctrl+C, a closing terminal or console) and broken pipes.
#pragma once

namespace eulcp::platform {

// What the first interrupt calls, with the signal's number (2 for Ctrl+C on every platform, so
// that 128 + the number is the exit status). It runs on a thread of its own, never inside a
// signal handler, and may take its time.
using interrupt_reaction = void (*)(int signal_number);

// From here on SIGINT, SIGTERM and SIGHUP (on Windows Ctrl+C, Ctrl+Break and a closing console)
// no longer end the process: the first calls `react`. A second Ctrl+C ends the process at once,
// as the first would have done before. An interrupt that the process was started to ignore
// (nohup) stays ignored.
void watch_interrupts(interrupt_reaction react);

// The signal's number of the first interrupt, 0 while none has come. It is set before the
// reaction runs.
int interrupt_received();

// A write into a pipe whose reader has gone fails like any failed write, instead of ending the
// process.
void ignore_broken_pipes();

}  // namespace eulcp::platform
