// Interrupts and broken pipes on Windows: its console's events stand for the signals.
#include <windows.h>

#include <atomic>

#include "platform/signals.h"

namespace eulcp::platform {
namespace {

interrupt_reaction reaction = nullptr;
std::atomic<int> first_interrupt{0};

// The numbers a POSIX system gives the same interrupts, so that the exit statuses agree.
int signal_number_of(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return 2;  // SIGINT
    case CTRL_BREAK_EVENT:
      return 21;  // SIGBREAK
    default:
      return 15;  // SIGTERM: the console closes, the user logs off, the system shuts down
  }
}

// Windows calls it on a thread of its own for every event.
BOOL WINAPI on_console_event(DWORD event) {
  int signal_number = signal_number_of(event);
  int none = 0;
  bool first = first_interrupt.compare_exchange_strong(none, signal_number);
  bool closing = event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT;
  // A key pressed again: whatever holds the run up, Windows' own handler ends it now.
  if (!first && !closing) return FALSE;
  if (first) reaction(signal_number);
  // Windows ends the process once a closing event's handler returns: hold on while the run ends.
  if (closing) Sleep(INFINITE);
  return TRUE;
}

}  // namespace

// A process started to ignore Ctrl+C has it ignored for its handlers too, so it stays ignored.
void watch_interrupts(interrupt_reaction react) {
  reaction = react;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

int interrupt_received() {
  return first_interrupt.load();
}

// Windows has no signal for it: the write fails.
void ignore_broken_pipes() {}

}  // namespace eulcp::platform
