// eulcp: copies one workbook between End User Layers through a workbook file.
#include <vector>

#include "cli/run_driver.h"
#include "cli/run_messages.h"
#include "cli/run_options.h"
#include "cli/run_secrets.h"
#include "db/interruption.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/libraries.h"
#include "platform/signals.h"

int main(int argc, char** argv) {
  // The run has its own boundary; this one is for the command line's scan before it.
  try {
    eulcp::platform::note_inherited_descriptors();  // before the run opens any of its own
    eulcp::platform::limit_library_search();        // before anything loads a library by name
    eulcp::run_secrets secrets;                     // before anything copies a password
    eulcp::platform::console_session console;
    eulcp::platform::ignore_broken_pipes();
    // What eulcp loads later is never searched for there; what the system loaded at the start was.
    if (eulcp::platform::loader_searched_current_folder()) eulcp::print_library_path_note();
    std::vector<std::string> args = eulcp::platform::program_arguments(argc, argv);
    eulcp::run_options options;
    eulcp::scan_verdict verdict = eulcp::parse_arguments(args, options);
    secrets.hide_command_line(argc, argv, args);
    if (verdict != eulcp::scan_verdict::go_on) return eulcp::exit_status_of(verdict);
    // Before the run nothing is open, and an interrupt may end the process as it always did.
    eulcp::platform::watch_interrupts(eulcp::interruption::react);
    return eulcp::run(options, secrets);
  } catch (...) {
    return eulcp::report_exception(stdout);
  }
}
