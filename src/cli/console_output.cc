/*
 * Builds the callbacks through which a run prints, choosing the stream by each message's own mark.
 * The callbacks keep the `notes` pointer, so that stream must stay open while they are in use.
 * Standard output is flushed before anything goes to standard error.
 */
#include "cli/console_output.h"

#include "cli/text_output.h"
#include "platform/console.h"

namespace eulcp {

run_output console_output(std::FILE* notes) {
  run_output out;
  out.say = [notes](const message& m) {
    switch (m.to) {
      case message::stream::notes:
        print_text(notes, m.text);
        break;
      case message::stream::data:
        print_text(stdout, m.text);
        break;
      case message::stream::errors:
        std::fflush(stdout);  // keeps the two streams in the order they were written
        print_text(stderr, m.text);
        break;
    }
  };
  out.flush = [] { std::fflush(stdout); };
  // Without `flush` only errors already met are seen; text still buffered may fail later.
  out.data_written = [](bool flush) {
    return (!flush || std::fflush(stdout) == 0) && std::ferror(stdout) == 0;
  };
  out.progress.shown = platform::is_terminal(stderr);
  // The progress line shares a line only when both streams are terminals.
  out.progress.shares_line = out.progress.shown && platform::is_terminal(stdout);
  out.progress.columns = [] { return platform::terminal_columns(stderr); };
  out.progress.write = [](std::string_view text) {
    std::fflush(stdout);  // what standard output holds goes first
    print_text(stderr, text);
    std::fflush(stderr);
  };
  return out;
}

void print_report(const run_output& out, const report& problems) {
  for (const message& m : problems) out.say(m);
}

}  // namespace eulcp
