// Passwords on Windows.
#include <windows.h>

#include <cstddef>
#include <cstdio>
#include <string_view>

#include "platform/long_path_windows.h"
#include "platform/secrets.h"
#include "platform/signals.h"

namespace eulcp::platform {

void wipe(void* bytes, std::size_t count) {
  if (count > 0) SecureZeroMemory(bytes, count);
}

// Windows shows a process's command line only to its own user and to administrators, and argv
// here is the C runtime's copy, which no one else sees.
void hide_in_command_line(int, char**, int, std::size_t, std::size_t) {}

// Windows has no such switch for a process: its memory is its user's and the administrators'.
dump_refusal::dump_refusal() = default;

void dump_refusal::end() {
  refused_ = false;
}

namespace {

HANDLE open_console(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

void write_console(HANDLE console, std::string_view text) {
  std::wstring shown = wide(text);
  DWORD written = 0;
  WriteConsoleW(console, shown.data(), static_cast<DWORD>(shown.size()), &written, nullptr);
}

// One line from the console; what does not fit is read and dropped. False when an interrupt
// came first: Ctrl+C cuts the read short, and its handler runs on a thread of its own, so it is
// given a moment to say so.
bool read_console_line(HANDLE console, typed_password& password) {
  // Room for the longest line whose UTF-8 still fits the password.
  constexpr DWORD room = typed_password::capacity / 3;
  wchar_t line[room];
  wchar_t rest[64];
  DWORD length = 0;
  bool ended = false;
  while (!ended) {
    wchar_t* into = length < room ? line + length : rest;
    DWORD space = length < room ? room - length : 64;
    DWORD got = 0;
    if (!ReadConsoleW(console, into, space, &got, nullptr) || got == 0) break;
    for (DWORD i = 0; i < got && !ended; ++i) {
      ended = into[i] == L'\r' || into[i] == L'\n';
      if (!ended && into == line) ++length;
    }
  }
  SecureZeroMemory(rest, sizeof rest);
  if (!ended) {
    for (int waited = 0; waited < 100 && interrupt_received() == 0; ++waited) Sleep(10);
    if (interrupt_received() != 0) {
      SecureZeroMemory(line, sizeof line);
      return false;
    }
  }
  int n = length == 0
              ? 0
              : WideCharToMultiByte(CP_UTF8, 0, line, static_cast<int>(length), password.data(),
                                    typed_password::capacity, nullptr, nullptr);
  SecureZeroMemory(line, sizeof line);
  password.set_length(n > 0 ? static_cast<std::size_t>(n) : 0);
  return true;
}

}  // namespace

// On the console itself, whatever standard output is; Ctrl+C stays an interrupt, and the line
// the user typed is ended here, as the echo of the Enter key would have.
password_answer read_password(std::string_view prompt, typed_password& password) {
  DWORD mode = 0;
  if (!GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode)) return password_answer::no_terminal;
  if (interrupt_received() != 0) return password_answer::interrupted;
  HANDLE in = open_console(L"CONIN$");
  HANDLE out = open_console(L"CONOUT$");
  if (in == INVALID_HANDLE_VALUE || out == INVALID_HANDLE_VALUE) {
    if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    return password_answer::no_terminal;
  }
  std::fflush(stdout);
  DWORD before = 0;
  bool quiet = GetConsoleMode(in, &before) &&
               SetConsoleMode(in, (before | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT) &
                                      ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  write_console(out, prompt);
  bool typed = read_console_line(in, password);
  if (quiet) SetConsoleMode(in, before);
  write_console(out, "\n");
  CloseHandle(in);
  CloseHandle(out);
  return typed ? password_answer::typed : password_answer::interrupted;
}

}  // namespace eulcp::platform
