// The test support on Windows: processes by CreateProcessW with their standard handles in files,
// every name through the wide API.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <cwctype>
#include <map>
#include <random>
#include <stdexcept>

#include "test_support.h"

namespace eulcp::testing {
namespace fs = std::filesystem;

namespace {

std::wstring wide(std::string_view text) {
  return utf8_path(text).wstring();
}

// How CommandLineToArgvW and the C runtime split a command line, in reverse: a word with blanks
// or quotes goes in quotes, a quote inside is escaped, and so are the backslashes before one.
void append_argument(std::wstring& line, std::wstring_view arg) {
  if (!line.empty()) line += L' ';
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
    line += arg;
    return;
  }
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    if (c == L'"') backslashes = backslashes * 2 + 1;
    line.append(backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// The program's own word is read up to its closing quote, with no escapes.
void append_program(std::wstring& line, std::wstring_view program) {
  if (program.find_first_of(L" \t") == std::wstring_view::npos) {
    line += program;
  } else {
    line.append(L"\"").append(program).append(L"\"");
  }
}

std::wstring upper(std::wstring_view name) {
  std::wstring out(name);
  for (wchar_t& c : out) c = static_cast<wchar_t>(std::towupper(c));
  return out;
}

// This process's environment with the changes asked for, as CreateProcessW takes it: sorted by
// name, letter case ignored, each "NAME=VALUE" ended by a NUL, and a NUL after the last.
std::wstring environment_block(const std::map<std::string, std::string>& changes) {
  std::map<std::wstring, std::wstring> entries;  // by the name in capitals
  if (wchar_t* inherited = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = inherited; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
      std::wstring_view text(entry);
      // A name may start with '=' (the current folder of each drive).
      std::size_t equals = text.find(L'=', 1);
      if (equals == std::wstring_view::npos) continue;
      entries[upper(text.substr(0, equals))] = text;
    }
    FreeEnvironmentStringsW(inherited);
  }
  for (const auto& [name, value] : changes) {
    std::wstring key = upper(wide(name));
    if (value.empty())
      entries.erase(key);
    else
      entries[key] = wide(name) + L"=" + wide(value);
  }
  std::wstring block;
  for (const auto& [key, entry] : entries) block.append(entry).push_back(L'\0');
  block.push_back(L'\0');
  return block;
}

class handle {
 public:
  explicit handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~handle() {
    if (valid()) CloseHandle(h_);
  }
  handle(const handle&) = delete;
  handle& operator=(const handle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }

 private:
  HANDLE h_;
};

// A handle that the child inherits.
HANDLE inheritable(const fs::path& p, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileW(p.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// What a reader in text mode gets: CR LF as a newline.
std::string as_text(std::string bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text.push_back(bytes[i]);
  }
  return text;
}

}  // namespace

process_result run_program(const std::vector<std::string>& args, const process_options& options) {
  scratch_dir capture;
  fs::path out_path = capture / "stdout";
  fs::path err_path = capture / "stderr";
  process_result r;
  {
    handle in(inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING));
    handle out(inheritable(out_path, GENERIC_WRITE, CREATE_ALWAYS));
    handle err(inheritable(err_path, GENERIC_WRITE, CREATE_ALWAYS));
    if (!in.valid() || !out.valid() || !err.valid())
      throw std::runtime_error("cannot open the standard handles of a process");

    std::wstring line;
    append_program(line, wide(args.at(0)));
    for (std::size_t i = 1; i < args.size(); ++i) append_argument(line, wide(args[i]));
    // As execv after chdir would: a relative program path starts from the child's folder.
    fs::path program = utf8_path(args[0]);
    if (program.is_relative() && !options.working_directory.empty())
      program = options.working_directory / program;
    std::wstring environment = environment_block(options.environment);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.get();
    startup.hStdOutput = out.get();
    startup.hStdError = err.get();
    PROCESS_INFORMATION started{};
    auto start = [&] {
      return CreateProcessW(
          program.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT,
          environment.data(),
          options.working_directory.empty() ? nullptr : options.working_directory.c_str(), &startup,
          &started);
    };
    // Wine has been seen, once, to refuse a start with an internal error while another Wine
    // process was starting; a second try is the program's start, not a retry of its run.
    bool begun = start() || (GetLastError() == ERROR_INTERNAL_ERROR && start());
    if (!begun) {
      r.status = 127;  // as a shell says of a program it cannot start
      r.err = "cannot start " + args[0] + ": error " + std::to_string(GetLastError());
      return r;
    }
    handle process(started.hProcess);
    handle thread(started.hThread);
    WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.get(), &code);
    r.status = static_cast<int>(code);
  }
  r.out_bytes = read_file(out_path);
  r.out = as_text(r.out_bytes);
  r.err = as_text(read_file(err_path));
  return r;
}

scratch_dir::scratch_dir() {
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 pick(seed());
  std::uniform_int_distribution<int> letter(0, sizeof letters - 2);
  fs::path base = fs::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "eulcp-test-";
    for (int i = 0; i < 6; ++i) name.push_back(letters[letter(pick)]);
    if (fs::create_directory(base / name)) {
      path_ = base / name;
      return;
    }
  }
  throw std::runtime_error("no new folder could be made in " + utf8(base));
}

fs::path test_program_folder() {
  std::wstring name(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
    if (n == 0) throw std::runtime_error("the test program's own path is unknown");
    if (n < name.size()) {
      name.resize(n);
      return fs::path(name).parent_path();
    }
    name.resize(name.size() * 2);
  }
}

std::FILE* open_stream(const fs::path& p, const char* mode) {
  return _wfopen(p.c_str(), wide(mode).c_str());
}

fs::path program_on_path(std::string_view name) {
  std::wstring file = wide(name) + L".exe";
  DWORD n = SearchPathW(nullptr, file.c_str(), nullptr, 0, nullptr, nullptr);
  if (n == 0) return {};
  std::wstring found(n, L'\0');
  n = SearchPathW(nullptr, file.c_str(), nullptr, n, found.data(), nullptr);
  found.resize(n);
  return n == 0 ? fs::path() : fs::path(found);
}

void set_environment(const std::string& name, const std::string& value) {
  // The C runtime keeps its own copy, which a library's getenv reads.
  _wputenv_s(wide(name).c_str(), wide(value).c_str());
}

std::string_view library_path_variable() {
  return "PATH";
}

std::string wine_version() {
  // Wine's ntdll alone exports wine_get_version.
  using version_function = const char* (*)();
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  void* found = ntdll != nullptr
                    ? reinterpret_cast<void*>(GetProcAddress(ntdll, "wine_get_version"))
                    : nullptr;
  auto version = reinterpret_cast<version_function>(found);
  return version != nullptr ? version() : "";
}

fs::path client_in_oracle_home(const fs::path& home) {
  return home / "bin" / "oci.dll";
}

// The system's own text, its insert filled by the system, without the closing period.
namespace {

// As eulcp words a Windows error: the system's text without the line end.
std::string windows_reason(DWORD code) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = utf8(fs::path(std::wstring(text, n)));
  LocalFree(text);
  while (!message.empty() &&
         std::string_view("\r\n .").find(message.back()) != std::string_view::npos)
    message.pop_back();
  return message;
}

}  // namespace

std::string missing_file_reason() {
  return windows_reason(ERROR_FILE_NOT_FOUND);
}

std::string missing_folder_reason() {
  return windows_reason(ERROR_PATH_NOT_FOUND);
}

std::string system_path(std::string_view path) {
  std::string written(path);
  for (char& c : written)
    if (c == '/') c = '\\';
  return written;
}

std::string not_a_library_problem(const std::string& file_name) {
  std::wstring name = wide(file_name);
  DWORD_PTR inserts[] = {reinterpret_cast<DWORD_PTR>(name.c_str())};
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY,
      nullptr, ERROR_BAD_EXE_FORMAT, 0, reinterpret_cast<wchar_t*>(&text), 0,
      reinterpret_cast<va_list*>(inserts));
  std::string message = utf8(fs::path(std::wstring(text, n)));
  LocalFree(text);
  while (!message.empty() &&
         std::string_view("\r\n .").find(message.back()) != std::string_view::npos)
    message.pop_back();
  return message.find(file_name) == std::string::npos ? file_name + ": " + message : message;
}

std::string missing_library_problem(const std::string& file_name) {
  return file_name + ": a library it needs is missing";
}

std::string local_time_text() {
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_s(&local, &now);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace eulcp::testing
