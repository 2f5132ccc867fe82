// Passwords and what else the process keeps secret: memory wiped, the command line hidden from
// other users, no core dump, a password read from the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace eulcp::platform {

// Overwrites the bytes with zeros, in a way that no optimisation leaves out.
void wipe(void* bytes, std::size_t count);

// The whole storage of a text, not only its length; the text is empty afterwards.
inline void wipe(std::string& text) {
  text.resize(text.capacity());
  wipe(text.data(), text.size());
  text.clear();
}

// Replaces `count` bytes of argument `index` (0 is the program path), from `from`, by as many '*'
// where the system shows the process's command line to other users (ps, /proc/PID/cmdline).
// Where it shows it to no one else, nothing changes.
void hide_in_command_line(int argc, char** argv, int index, std::size_t from, std::size_t count);

// While one is in force the process holds a password: it leaves no core dump, and no debugger or
// other process of the same user may read its memory. end() gives back what it found, earlier
// than the destructor.
class dump_refusal {
 public:
  dump_refusal();
  ~dump_refusal() { end(); }
  dump_refusal(const dump_refusal&) = delete;
  dump_refusal& operator=(const dump_refusal&) = delete;
  void end();

 private:
  bool refused_ = false;
};

// Room for a password typed at a prompt: its bytes never move, and are wiped when it goes.
class typed_password {
 public:
  static constexpr std::size_t capacity = 1024;

  typed_password() = default;
  ~typed_password() { wipe(bytes_, sizeof bytes_); }
  typed_password(const typed_password&) = delete;
  typed_password& operator=(const typed_password&) = delete;

  std::string_view view() const { return {bytes_, length_}; }
  char* data() { return bytes_; }
  void set_length(std::size_t n) { length_ = n < capacity ? n : capacity; }

 private:
  char bytes_[capacity] = {};
  std::size_t length_ = 0;
};

enum class password_answer { typed, no_terminal, interrupted };

// When standard input is a terminal: shows `prompt` on the terminal, reads one line there with
// the echo off, and ends the line the user typed. An interrupt ends the wait. The terminal is as
// it was afterwards, also after an interrupt. Without a terminal nothing is shown or read.
password_answer read_password(std::string_view prompt, typed_password& password);

}  // namespace eulcp::platform
