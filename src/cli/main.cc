// eulcp: copies one workbook between End User Layers through a workbook file.
#include "cli/run_driver.h"
#include "cli/run_options.h"

int main(int argc, char** argv) {
  eulcp::run_options options;
  eulcp::scan_verdict verdict = eulcp::parse_arguments(argc, argv, options);
  if (verdict != eulcp::scan_verdict::go_on) return eulcp::exit_status_of(verdict);
  return eulcp::run(options);
}
