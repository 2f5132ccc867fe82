// Windows (x86-64), built with MinGW-w64. Every name crosses the edge as UTF-16 through the wide
// API; inside the program it is UTF-8.
#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cwchar>

#include "platform/platform.h"

namespace eulcp::platform {
namespace {

std::wstring wide(std::string_view text) {
  if (text.empty()) return {};
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                              nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

HANDLE handle_of(std::intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}

// The errno that callers test for, from the last Windows error.
void set_errno_from_last_error() {
  switch (GetLastError()) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      errno = ENOENT;
      break;
    default:
      errno = EACCES;
      break;
  }
}

std::string system_message(DWORD code) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = n > 0 ? narrow({text, n}) : "error " + std::to_string(code);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.'))
    message.pop_back();
  return message;
}

// Why a library did not load, named by its file: some of the system's texts hold the file's
// name as the insert %1, which is filled here rather than printed as it is.
std::string load_problem(const std::string& name, std::string message) {
  std::size_t slash = name.find_last_of("\\/");
  std::string file = slash == std::string::npos ? name : name.substr(slash + 1);
  std::size_t insert = message.find("%1");
  if (insert == std::string::npos) return file + ": " + message;
  return message.replace(insert, 2, file);
}

}  // namespace

std::vector<std::string> program_arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return {argv, argv + argc};
  std::vector<std::string> args;
  for (int i = 0; i < count; ++i) args.push_back(narrow(words[i]));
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
void write_unchanged(std::FILE* stream) {
  std::fflush(stream);
  _setmode(_fileno(stream), _O_BINARY);
}

namespace {

interrupt_reaction reaction = nullptr;
std::atomic<int> first_interrupt{0};

// The numbers a POSIX system gives the same interrupts, so that the exit statuses agree.
int signal_number_of(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      return 2;  // SIGINT
    case CTRL_BREAK_EVENT:
      return 21;  // SIGBREAK
    default:
      return 15;  // SIGTERM: the console closes, the user logs off, the system shuts down
  }
}

// Windows calls it on a thread of its own for every event.
BOOL WINAPI on_console_event(DWORD event) {
  int signal_number = signal_number_of(event);
  int none = 0;
  bool first = first_interrupt.compare_exchange_strong(none, signal_number);
  bool closing = event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT;
  // A key pressed again: whatever holds the run up, Windows' own handler ends it now.
  if (!first && !closing) return FALSE;
  if (first) reaction(signal_number);
  // Windows ends the process once a closing event's handler returns: hold on while the run ends.
  if (closing) Sleep(INFINITE);
  return TRUE;
}

}  // namespace

// A process started to ignore Ctrl+C has it ignored for its handlers too, so it stays ignored.
void watch_interrupts(interrupt_reaction react) {
  reaction = react;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

int interrupt_received() {
  return first_interrupt.load();
}

// Windows has no signal for it: the write fails.
void ignore_broken_pipes() {}

bool file_status(const std::string& path, file_facts& facts) {
  struct _stat64 st {};
  if (_wstat64(wide(path).c_str(), &st) != 0) return false;
  facts.kind = (st.st_mode & _S_IFMT) == _S_IFREG ? file_kind::regular : file_kind::other;
  facts.size = static_cast<std::int64_t>(st.st_size);
  facts.mode = 0;
  return true;
}

std::FILE* open_for_reading(const std::string& path) {
  return _wfopen(wide(path).c_str(), L"rb");
}

bool input_stream::open(const std::string& path) {
  close();
  std::wstring name = wide(path);
  if (CompareStringOrdinal(name.c_str(), static_cast<int>(name.size()), L"CON", -1, TRUE) ==
      CSTR_EQUAL)
    name = L"CONIN$";
  HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    set_errno_from_last_error();
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

// A read that waits is not broken off by Ctrl+C here; a second Ctrl+C ends the process.
std::ptrdiff_t input_stream::read_some(unsigned char* into, std::size_t most) {
  if (interrupt_received() != 0) {
    errno = EINTR;
    return -1;
  }
  constexpr std::size_t most_per_call = 1 << 24;
  DWORD got = 0;
  if (!ReadFile(handle_of(handle_), into,
                static_cast<DWORD>(most < most_per_call ? most : most_per_call), &got, nullptr)) {
    DWORD error = GetLastError();
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    errno = EIO;
    return -1;
  }
  if (interrupt_received() != 0) {
    errno = EINTR;
    return -1;
  }
  return static_cast<std::ptrdiff_t>(got);
}

void input_stream::close() {
  if (handle_ == closed) return;
  CloseHandle(handle_of(handle_));
  handle_ = closed;
}

std::string_view path_separators() {
  return "\\/";
}

// A replace moves the new file over the name given, a link there included, so the name is taken
// as it is.
bool resolve_links(const std::string& path, std::string& resolved) {
  resolved = path;
  return true;
}

namespace {

// The volume and the file index of an existing file, links followed; false where there is none.
bool file_identity(const std::string& path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE h =
      CreateFileW(wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool known = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  return known;
}

std::wstring full_path(const std::string& path) {
  std::wstring name = wide(path);
  DWORD n = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (n == 0) return name;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(name.c_str(), n, full.data(), nullptr);
  full.resize(n);
  return full;
}

}  // namespace

bool same_file(const std::string& a, const std::string& b) {
  BY_HANDLE_FILE_INFORMATION ia{};
  BY_HANDLE_FILE_INFORMATION ib{};
  bool has_a = file_identity(a, ia);
  bool has_b = file_identity(b, ib);
  if (has_a && has_b)
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
  if (has_a || has_b) return false;
  // Names are compared as the file system compares them: letter case ignored.
  std::wstring fa = full_path(a);
  std::wstring fb = full_path(b);
  return CompareStringOrdinal(fa.c_str(), static_cast<int>(fa.size()), fb.c_str(),
                              static_cast<int>(fb.size()), TRUE) == CSTR_EQUAL;
}

namespace {

// The console's names, which write to it wherever standard output goes.
bool names_the_console(const std::string& path) {
  std::wstring name = wide(path);
  for (const wchar_t* console : {L"CON", L"CONOUT$"})
    if (CompareStringOrdinal(name.c_str(), static_cast<int>(name.size()), console, -1, TRUE) ==
        CSTR_EQUAL)
      return true;
  return false;
}

// Whether a program holds the file without letting it be deleted, as a replace must.
bool held_against_replace(const std::wstring& name) {
  HANDLE probe =
      CreateFileW(name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (probe != INVALID_HANDLE_VALUE) {
    CloseHandle(probe);
    return false;
  }
  return GetLastError() == ERROR_SHARING_VIOLATION;
}

bool is_reparse_point(const std::wstring& name) {
  DWORD attributes = GetFileAttributesW(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

}  // namespace

bool output_file::open_target(const std::string& path, output_target& target) {
  close();
  target = {};
  std::wstring name = wide(path);
  if (names_the_console(path)) name = L"CONOUT$";
  // The name itself, a link never followed, and without asking to read or write it: a program
  // that holds the file open keeps nobody from looking at it.
  HANDLE probe = CreateFileW(
      name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) {
      set_errno_from_last_error();
      return false;
    }
    // Nothing there yet: the replace puts the document under the name.
    target.replaced = path;
    return true;
  }
  DWORD type = GetFileType(probe);
  BY_HANDLE_FILE_INFORMATION info{};
  bool known = GetFileInformationByHandle(probe, &info) != 0;
  CloseHandle(probe);
  if (type == FILE_TYPE_DISK) {
    bool folder = known && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                  (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    if (!known || folder) {
      errno = EISDIR;
      return false;
    }
    target.replaced = path;
    return true;
  }
  // A device, a pipe, the console: written in place.
  HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    set_errno_from_last_error();
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  target.direct = true;
  return true;
}

bool output_file::empty_target(const output_target& target) {
  close();
  if (target.direct) return false;
  std::wstring name = wide(target.replaced);
  // A link is no file of the dump's to write through: it goes, and an empty file takes its
  // place until the document does.
  if (is_reparse_point(name)) {
    if (!DeleteFileW(name.c_str())) {
      set_errno_from_last_error();
      return false;
    }
  } else if (held_against_replace(name)) {
    // The replace will fail, and then the old document must be there as it was.
    return true;
  }
  HANDLE h = CreateFileW(
      name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    set_errno_from_last_error();
    return false;
  }
  bool emptied = SetEndOfFile(h) != 0;
  CloseHandle(h);
  return emptied;
}

bool output_file::create_new(const std::string& path) {
  close();
  // CREATE_NEW fails on any name that exists, a link among them, so nothing is reached through one.
  HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    set_errno_from_last_error();
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

// The replace itself carries the replaced file's security descriptor over.
void output_file::set_permissions(const output_target&) {}

bool output_file::write_all(const unsigned char* bytes, std::size_t count) {
  constexpr std::size_t most_per_call = 1 << 24;
  std::size_t offset = 0;
  while (offset < count) {
    std::size_t want = count - offset < most_per_call ? count - offset : most_per_call;
    DWORD written = 0;
    if (!WriteFile(handle_of(handle_), bytes + offset, static_cast<DWORD>(want), &written,
                   nullptr) ||
        written == 0)
      return false;
    offset += written;
  }
  return true;
}

bool output_file::flush_to_disk() {
  return is_open() && FlushFileBuffers(handle_of(handle_)) != 0;
}

bool output_file::close() {
  if (!is_open()) return false;
  HANDLE h = handle_of(handle_);
  handle_ = closed;
  return CloseHandle(h) != 0;
}

bool replace_file(const std::string& from, const std::string& to) {
  std::wstring source = wide(from);
  std::wstring destination = wide(to);
  auto move = [&] {
    return MoveFileExW(source.c_str(), destination.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  };
  DWORD attributes = GetFileAttributesW(destination.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return move();
  // Asked first, as a failed ReplaceFileW may leave a file of its own behind.
  if (held_against_replace(destination)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return false;
  }
  // The replaced file's security descriptor, attributes and streams stay with the name; a move
  // would bring the new file's, inherited from the folder.
  // Full paths: Wine's ReplaceFileW takes a relative one for a folder.
  if (ReplaceFileW(full_path(to).c_str(), full_path(from).c_str(), nullptr, 0, nullptr, nullptr))
    return true;
  // The old file is gone and the new one still under its own name: the move finishes the job.
  return GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT && move();
}

bool remove_file(const std::string& path) {
  return DeleteFileW(wide(path).c_str()) != 0;
}

// A rename written through (MOVEFILE_WRITE_THROUGH) carries the folder's entry to the disk.
bool flush_folder(const std::string&) {
  return true;
}

void* load_library(const std::string& name, std::string& problem) {
  // The current folder is no place to take a client library from: anyone who can write there could
  // put one in. PATH and ORACLE_HOME stay where the client is looked for.
  SetDllDirectoryW(L"");
  std::wstring file = wide(name);
  bool full_path = file.find_first_of(L"\\/") != std::wstring::npos;
  DWORD previous_mode = 0;
  SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &previous_mode);
  // A client named by its folder finds the libraries beside it that it needs.
  HMODULE module =
      LoadLibraryExW(file.c_str(), nullptr, full_path ? LOAD_WITH_ALTERED_SEARCH_PATH : 0);
  DWORD code = GetLastError();
  SetThreadErrorMode(previous_mode, nullptr);
  if (module != nullptr) return reinterpret_cast<void*>(module);
  if (code != ERROR_MOD_NOT_FOUND) {
    problem = load_problem(name, system_message(code));
  } else if (HMODULE data = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
    // Windows answers the same for a client that is there but lacks a library it needs; opened as
    // plain data, which needs none of them, the client shows that it is there.
    FreeLibrary(data);
    problem = name + ": a library it needs is missing";
  }
  return nullptr;
}

void* library_symbol(void* library, const char* name) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

std::vector<std::string> client_library_names() {
  std::vector<std::string> names{"oci.dll"};
  const wchar_t* home = _wgetenv(L"ORACLE_HOME");  // the client's own variable, not eulcp's
  if (home != nullptr && *home != L'\0') names.push_back(narrow(home) + "\\bin\\oci.dll");
  return names;
}

std::string_view client_install_hint() {
  return "put the Instant Client folder on PATH";
}

}  // namespace eulcp::platform
