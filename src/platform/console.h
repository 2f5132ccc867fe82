// The process's console: its arguments, whether a person reads a stream, and text shown right
// there. Texts are UTF-8 everywhere; each platform converts at its own edge.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace eulcp::platform {

// The command line as UTF-8 texts, the program path first.
std::vector<std::string> program_arguments(int argc, char** argv);

// Puts the console into the state the run prints in, and back as it was at the end.
class console_session {
 public:
  console_session();
  ~console_session();
  console_session(const console_session&) = delete;
  console_session& operator=(const console_session&) = delete;

 private:
  unsigned previous_ = 0;
};

// Whether the stream goes to a terminal (a console on Windows), where a person reads it.
bool is_terminal(std::FILE* stream);

// The columns of the terminal that the stream goes to; 0 when it tells none.
std::size_t terminal_columns(std::FILE* stream);

// Makes a stream write its bytes as they are, line ends included: a text that must keep its own
// CR LF (CSV) is not to have them translated again.
void write_unchanged(std::FILE* stream);

// Writes UTF-8 text on standard output or standard error. Where the stream is a console, the
// text reaches it as characters, after whatever the stream still held, so that every name shows
// right whatever the console's code page; a file or a pipe gets the bytes through the stream.
void write_text(std::FILE* stream, std::string_view text);

}  // namespace eulcp::platform
