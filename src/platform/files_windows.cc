// Files on Windows, built with MinGW-w64. Every name crosses the edge as UTF-16 through the wide
// API; inside the program it is UTF-8.
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "platform/long_path_windows.h"
#include "platform/shared_windows.h"
#include "platform/signals.h"

namespace eulcp::platform {

// As stat() does, links followed; a device (NUL, CON, a pipe) is no regular file. Opened without
// asking to read, which no holder of the file can refuse.
bool file_status(const std::string& path, file_facts& facts) {
  std::wstring name = long_path(path);
  facts = {};
  if (name.starts_with(L"\\\\.\\")) {
    facts.kind = file_kind::other;
    return true;
  }
  HANDLE h = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    set_errno_from_last_error();
    return false;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  bool known = GetFileInformationByHandle(h, &info) != 0;
  DWORD type = GetFileType(h);
  CloseHandle(h);
  if (!known) {
    errno = EACCES;
    return false;
  }
  bool regular = type == FILE_TYPE_DISK && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  facts.kind = regular ? file_kind::regular : file_kind::other;
  facts.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                         info.nFileSizeLow);
  return true;
}

namespace {

// The security descriptor of a file, with its owner; freed when the object goes.
class file_owner {
 public:
  explicit file_owner(const std::wstring& name) {
    if (GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner_,
                              nullptr, nullptr, nullptr, &descriptor_) != ERROR_SUCCESS)
      owner_ = nullptr;
  }
  ~file_owner() {
    if (descriptor_ != nullptr) LocalFree(descriptor_);
  }
  file_owner(const file_owner&) = delete;
  file_owner& operator=(const file_owner&) = delete;
  PSID sid() const { return owner_; }

 private:
  PSID owner_ = nullptr;
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
};

bool is_administrators_or_system(PSID sid) {
  return IsWellKnownSid(sid, WinBuiltinAdministratorsSid) || IsWellKnownSid(sid, WinLocalSystemSid);
}

}  // namespace

bool journal_belongs_with(const std::string& eul, const std::string& journal) {
  std::wstring name = long_path(journal);
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return true;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return false;
  file_owner of_journal(name);
  file_owner of_eul(long_path(eul));
  if (of_journal.sid() == nullptr || of_eul.sid() == nullptr) return true;
  return EqualSid(of_journal.sid(), of_eul.sid()) || is_administrators_or_system(of_journal.sid());
}

// A link at file= is replaced by the dump rather than written through, and a FIFO is no file of a
// Windows folder: the load alone would read through another account's link.
bool planted_in_shared_folder(const std::string& path) {
  std::wstring name = long_path(path);
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
    return false;
  file_owner of_link(name);
  if (of_link.sid() == nullptr) return false;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  unsigned char buffer[sizeof(TOKEN_USER) + SECURITY_MAX_SID_SIZE];
  DWORD size = 0;
  bool known = GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) != 0;
  CloseHandle(token);
  if (!known) return false;
  PSID running = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
  return !EqualSid(of_link.sid(), running) && !is_administrators_or_system(of_link.sid());
}

std::FILE* open_for_reading(const std::string& path) {
  return _wfopen(long_path(path).c_str(), L"rb");
}

bool input_stream::open(const std::string& path) {
  close();
  std::wstring name = long_path(path);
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
  HANDLE h = CreateFileW(long_path(path).c_str(), 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool known = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  return known;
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
  std::wstring fa = full_long_path(a);
  std::wstring fb = full_long_path(b);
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
  std::wstring name = long_path(path);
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
  std::wstring name = long_path(target.replaced);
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
  HANDLE h = CreateFileW(long_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    set_errno_from_last_error();
    return false;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

// ReplaceFileW and MoveFileExW take no file that a handle holds open: nothing is kept.
bool output_file::keep_for_reading(written_file& into) const {
  into.close();
  return false;
}

bool written_file::read_at(std::int64_t, unsigned char*, std::size_t, std::size_t& got) {
  got = 0;
  return false;
}

void written_file::close() {
  handle_ = closed;
}

// The replace itself carries the replaced file's security descriptor over.
bool output_file::set_permissions(const output_target&) {
  return true;
}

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

namespace {

file_id id_of(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

bool output_file::identity(file_id& id) const {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!is_open() || GetFileInformationByHandle(handle_of(handle_), &info) == 0) return false;
  id = id_of(info);
  return true;
}

bool names_file(const std::string& path, const file_id& id) {
  HANDLE h =
      CreateFileW(long_path(path).c_str(), FILE_READ_ATTRIBUTES,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  bool known = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  return known && (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && id_of(info) == id;
}

bool output_file::close() {
  if (!is_open()) return false;
  HANDLE h = handle_of(handle_);
  handle_ = closed;
  return CloseHandle(h) != 0;
}

bool replace_file(const std::string& from, const std::string& to) {
  std::wstring source = long_path(from);
  std::wstring destination = long_path(to);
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
  if (ReplaceFileW(full_long_path(to).c_str(), full_long_path(from).c_str(), nullptr, 0, nullptr,
                   nullptr))
    return true;
  // The old file is gone and the new one still under its own name: the move finishes the job.
  return GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT && move();
}

bool remove_file(const std::string& path) {
  return DeleteFileW(long_path(path).c_str()) != 0;
}

// A rename written through (MOVEFILE_WRITE_THROUGH) carries the folder's entry to the disk.
bool flush_folder(const std::string&) {
  return true;
}

}  // namespace eulcp::platform
