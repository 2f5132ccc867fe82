// The console on Windows. Every text crosses the edge as UTF-16 through the wide API; inside the
// program it is UTF-8.
#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/long_path_windows.h"
#include "platform/secrets.h"

namespace eulcp::platform {

std::vector<std::string> program_arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return {argv, argv + argc};
  // Each text is converted where it stays, and the wide copies are wiped: the arguments may hold
  // passwords, and no copy of them is to be left behind in freed memory.
  std::vector<std::string> args(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    std::wstring_view word = words[i];
    if (word.empty()) continue;
    int size = static_cast<int>(word.size());
    int n = WideCharToMultiByte(CP_UTF8, 0, word.data(), size, nullptr, 0, nullptr, nullptr);
    std::string& arg = args[static_cast<std::size_t>(i)];
    arg.resize(static_cast<std::size_t>(n));
    WideCharToMultiByte(CP_UTF8, 0, word.data(), size, arg.data(), n, nullptr, nullptr);
    wipe(words[i], word.size() * sizeof(wchar_t));
  }
  LocalFree(words);
  return args;
}

// The console shows the UTF-8 the program prints; the code page it had comes back at the end, as
// it is the console's own setting and outlives the program.
console_session::console_session() : previous_(GetConsoleOutputCP()) {
  if (previous_ != 0) SetConsoleOutputCP(CP_UTF8);
}

console_session::~console_session() {
  std::fflush(stdout);
  if (previous_ != 0) SetConsoleOutputCP(previous_);
}

// A stream in text mode would write every LF as CR LF, also the CR LF already there.
// A console answers GetConsoleMode; a file, a pipe and the NUL device do not.
bool is_terminal(std::FILE* stream) {
  DWORD mode = 0;
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  return h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode) != 0;
}

// The window's width, not the buffer's: the line must fit what the person sees.
std::size_t terminal_columns(std::FILE* stream) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  if (h == INVALID_HANDLE_VALUE || GetConsoleScreenBufferInfo(h, &info) == 0) return 0;
  int columns = info.srWindow.Right - info.srWindow.Left + 1;
  return columns > 0 ? static_cast<std::size_t>(columns) : 0;
}

void write_unchanged(std::FILE* stream) {
  std::fflush(stream);
  _setmode(_fileno(stream), _O_BINARY);
}

namespace {

// The console that a stream writes to, or null for a file or a pipe.
HANDLE console_of(std::FILE* stream) {
  int fd = _fileno(stream);
  if (fd < 0) return nullptr;
  auto h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) return nullptr;
  return h;
}

// Each LF that has no CR before it becomes CR LF, as the stream's text mode would write it.
std::string with_console_line_ends(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

}  // namespace

// The C runtime hands a console the bytes, which it shows in its code page and, in some consoles,
// shows wrong even in UTF-8; WriteConsoleW hands it the characters.
void write_text(std::FILE* stream, std::string_view text) {
  HANDLE console = console_of(stream);
  if (console == nullptr) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  std::fflush(stream);
  std::wstring chars = wide(with_console_line_ends(text));
  // In parts, as older consoles refuse a long write; a part never ends inside a surrogate pair.
  constexpr std::size_t most_per_call = 8192;
  std::size_t at = 0;
  while (at < chars.size()) {
    std::size_t n = chars.size() - at < most_per_call ? chars.size() - at : most_per_call;
    if (at + n < chars.size() && IS_HIGH_SURROGATE(chars[at + n - 1])) --n;
    DWORD written = 0;
    if (!WriteConsoleW(console, chars.data() + at, static_cast<DWORD>(n), &written, nullptr) ||
        written == 0)
      break;
    at += written;
  }
  // A console that takes no characters at all still gets the text, as bytes.
  if (at == 0 && !chars.empty()) std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace eulcp::platform
