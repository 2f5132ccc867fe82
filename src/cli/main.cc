// eulcp: copies one workbook between End User Layers through a workbook file.
#include <vector>

#include "cli/run_driver.h"
#include "cli/run_options.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  eulcp::platform::console_session console;
  std::vector<std::string> args = eulcp::platform::program_arguments(argc, argv);
  eulcp::run_options options;
  eulcp::scan_verdict verdict = eulcp::parse_arguments(args, options);
  if (verdict != eulcp::scan_verdict::go_on) return eulcp::exit_status_of(verdict);
  return eulcp::run(options);
}
