// The run's own streams as the output that the lower layers are handed.
#pragma once

#include <cstdio>

#include "transfer/report.h"
#include "transfer/run_output.h"

namespace eulcp {

// Notes on `notes`, a list's rows on standard output, errors on standard error behind what
// standard output holds, the progress line on standard error when that is a terminal.
run_output console_output(std::FILE* notes);

// What went wrong, in the order it was found.
void print_report(const run_output& out, const report& problems);

}  // namespace eulcp
