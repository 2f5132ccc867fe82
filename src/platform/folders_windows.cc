// Folders on Windows, held open through handles that let nobody else rename or delete them.
#include <windows.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/folders.h"
#include "platform/long_path_windows.h"
#include "platform/shared_windows.h"

namespace eulcp::platform {
namespace {

bool is_dot_or_dot_dot(const wchar_t* name) {
  return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0;
}

struct find_closer {
  void operator()(HANDLE h) const noexcept { FindClose(h); }
};
using find_handle = std::unique_ptr<void, find_closer>;

// The first entry of a folder other than "." and ".."; null when it cannot be listed.
find_handle first_entry(const std::wstring& folder, WIN32_FIND_DATAW& entry) {
  HANDLE h = FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &entry,
                              FindExSearchNameMatch, nullptr, 0);
  return find_handle(h == INVALID_HANDLE_VALUE ? nullptr : h);
}

bool set_errno_for_folder() {
  DWORD code = GetLastError();
  if (code == ERROR_FILENAME_EXCED_RANGE) {
    errno = ENAMETOOLONG;
  } else {
    set_errno_from_last_error();
  }
  return false;
}

// Removes what the folder holds, depth first; a link (a junction, a symbolic link) is removed
// itself, never entered.
bool empty_folder(const std::wstring& folder) {
  WIN32_FIND_DATAW entry{};
  find_handle listing = first_entry(folder, entry);
  if (!listing) return GetLastError() == ERROR_FILE_NOT_FOUND;
  bool emptied = true;
  do {
    if (is_dot_or_dot_dot(entry.cFileName)) continue;
    std::wstring path = folder + L"\\" + entry.cFileName;
    DWORD attributes = entry.dwFileAttributes;
    if (attributes & FILE_ATTRIBUTE_READONLY)
      SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    bool folder_entry = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    bool link = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    bool removed = false;
    if (folder_entry && !link) {
      removed = empty_folder(path) && RemoveDirectoryW(path.c_str());
    } else if (folder_entry) {
      removed = RemoveDirectoryW(path.c_str());
    } else {
      removed = DeleteFileW(path.c_str());
    }
    emptied = emptied && removed;
  } while (FindNextFileW(listing.get(), &entry));
  return emptied;
}

struct handle_closer {
  void operator()(HANDLE h) const noexcept { CloseHandle(h); }
};
using held_handle = std::unique_ptr<void, handle_closer>;

// Opens a path itself, a link not followed; null when it cannot be.
held_handle open_itself(const std::wstring& path, DWORD access, DWORD share, DWORD flags) {
  HANDLE h = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                         flags | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    set_errno_from_last_error();
    return nullptr;
  }
  return held_handle(h);
}

}  // namespace

folder_state state_of_folder(const std::string& path) {
  std::wstring name = long_path(path);
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return folder_state::missing;
    set_errno_from_last_error();
    return folder_state::unreadable;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return folder_state::not_a_folder;
  WIN32_FIND_DATAW entry{};
  find_handle listing = first_entry(name, entry);
  if (!listing) {
    set_errno_from_last_error();
    return folder_state::unreadable;
  }
  do {
    if (!is_dot_or_dot_dot(entry.cFileName)) return folder_state::not_empty;
  } while (FindNextFileW(listing.get(), &entry));
  return folder_state::empty_folder;
}

bool remove_folder_tree(const std::string& path) {
  std::wstring name = long_path(path);
  DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return false;
  return empty_folder(name) && RemoveDirectoryW(name.c_str());
}

namespace {

// The folder a handle has open, as the volume and the file's index name it.
bool identity_of(HANDLE h, std::uint64_t& volume, std::uint64_t& file) {
  BY_HANDLE_FILE_INFORMATION facts{};
  if (!GetFileInformationByHandle(h, &facts) ||
      (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return false;
  volume = facts.dwVolumeSerialNumber;
  file = (static_cast<std::uint64_t>(facts.nFileIndexHigh) << 32) | facts.nFileIndexLow;
  return true;
}

// Whether `path`, a link at its end not followed, is that folder.
bool names_held(const std::wstring& path, std::uint64_t volume, std::uint64_t file) {
  held_handle h = open_itself(path, FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              FILE_FLAG_BACKUP_SEMANTICS);
  std::uint64_t v = 0, f = 0;
  return h && identity_of(h.get(), v, f) && v == volume && f == file;
}

struct held_entry {
  std::wstring name;
  DWORD attributes = 0;
};

// What an open folder holds, "." and ".." aside, listed through a handle of its own to the same
// folder: a listing by its name would need a sharing that the held handle refuses, and a handle
// lists its folder once only (Wine).
bool list_held(HANDLE folder, std::vector<held_entry>& entries) {
  HANDLE h = ReOpenFile(folder, FILE_LIST_DIRECTORY | SYNCHRONIZE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        FILE_FLAG_BACKUP_SEMANTICS);
  if (h == INVALID_HANDLE_VALUE) return false;
  held_handle listing(h);
  alignas(8) unsigned char buffer[16384];
  auto kind = FileFullDirectoryRestartInfo;
  while (GetFileInformationByHandleEx(h, kind, buffer, sizeof buffer)) {
    kind = FileFullDirectoryInfo;
    auto* e = reinterpret_cast<FILE_FULL_DIR_INFO*>(buffer);
    for (;;) {
      std::wstring name(e->FileName, e->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") entries.push_back({name, e->FileAttributes});
      if (e->NextEntryOffset == 0) break;
      e = reinterpret_cast<FILE_FULL_DIR_INFO*>(reinterpret_cast<unsigned char*>(e) +
                                                e->NextEntryOffset);
    }
  }
  return GetLastError() == ERROR_NO_MORE_FILES;
}

std::wstring inside(const std::string& folder, const std::string& relative) {
  std::string path = folder + "\\" + relative;
  for (char& c : path)
    if (c == '/') c = '\\';
  return long_path(path);
}

}  // namespace

// The handle lets others read and write inside but not rename or delete the folder: its name
// leads to it until the handle itself renames it.
held_folder::outcome held_folder::create(const std::string& path, const std::string& target) {
  remove();
  std::wstring name = long_path(path);
  if (!CreateDirectoryW(name.c_str(), nullptr)) {
    set_errno_for_folder();
    return outcome::failed;
  }
  path_ = path;
  target_ = target;
  HANDLE h = CreateFileW(name.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | DELETE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    set_errno_from_last_error();
    int saved = errno;
    RemoveDirectoryW(name.c_str());  // a link at the name is removed itself, never followed
    path_.clear();
    errno = saved;
    return outcome::failed;
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  std::vector<held_entry> entries;
  bool empty = list_held(h, entries) && entries.empty();
  if (!identity_of(h, device_, file_) || !empty) {
    CloseHandle(h);
    handle_ = closed;
    path_.clear();  // not the folder made: nothing of it is removed
    return outcome::changed;
  }
  return outcome::done;
}

bool held_folder::make_folder(const std::string& name) {
  return is_open() &&
         (CreateDirectoryW(inside(path_, name).c_str(), nullptr) != 0 || set_errno_for_folder());
}

bool held_folder::create_file(const std::string& relative, output_file& file) {
  file.close();
  if (!is_open()) return false;
  // CREATE_NEW fails on any name that exists, a link among them. The file takes the security
  // descriptor of the folder it is made in.
  HANDLE h = CreateFileW(inside(path_, relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    set_errno_from_last_error();
    return false;
  }
  file.handle_ = reinterpret_cast<std::intptr_t>(h);
  return true;
}

bool held_folder::rename_inside(const std::string& from, const std::string& to) {
  return is_open() && MoveFileExW(inside(path_, from).c_str(), inside(path_, to).c_str(),
                                  MOVEFILE_WRITE_THROUGH) != 0;
}

// A rename written through (MOVEFILE_WRITE_THROUGH) carries the folder's entry to the disk.
bool held_folder::flush(const std::string&) {
  return is_open();
}

// A whole volume is flushed only by an administrator: each file is flushed by itself.
bool held_folder::can_flush_file_system() {
  return false;
}

bool held_folder::flush_file_system() {
  return false;
}

// Windows moves a folder only to a name that is free: an empty folder there goes first. The
// handle renames it, as nobody else may while it is open.
held_folder::outcome held_folder::move_into_place() {
  if (!is_open() || path_.empty()) return outcome::failed;
  HANDLE h = handle_of(handle_);
  if (!names_held(long_path(path_), device_, file_)) return outcome::changed;
  // The rename takes a full path.
  std::wstring target = full_long_path(target_);
  DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
       (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || !RemoveDirectoryW(target.c_str())))
    return outcome::failed;
  std::size_t size = sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t);
  std::vector<std::max_align_t> storage(size / sizeof(std::max_align_t) + 1);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(storage.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = nullptr;
  rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::memcpy(rename->FileName, target.c_str(), (target.size() + 1) * sizeof(wchar_t));
  if (!SetFileInformationByHandle(h, FileRenameInfo, rename, static_cast<DWORD>(size)))
    return outcome::failed;
  path_.clear();
  if (!names_held(target, device_, file_)) return outcome::changed;
  CloseHandle(h);
  handle_ = closed;
  return outcome::done;
}

bool held_folder::remove() {
  bool removed = true;
  if (!path_.empty() && is_open()) {
    std::vector<held_entry> entries;
    removed = list_held(handle_of(handle_), entries);
    for (const held_entry& e : entries) {
      std::wstring inner = inside(path_, narrow(e.name));
      if (e.attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(inner.c_str(), e.attributes & ~FILE_ATTRIBUTE_READONLY);
      bool folder = (e.attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      bool link = (e.attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      bool gone = folder ? (link || empty_folder(inner)) && RemoveDirectoryW(inner.c_str())
                         : DeleteFileW(inner.c_str());
      removed = removed && gone;
    }
    // Deleted through the handle, which lets nobody else delete it, when the handle is closed.
    FILE_DISPOSITION_INFO disposition{TRUE};
    bool marked = removed && is_open() &&
                  SetFileInformationByHandle(handle_of(handle_), FileDispositionInfo, &disposition,
                                             sizeof disposition);
    if (is_open()) CloseHandle(handle_of(handle_));
    handle_ = closed;
    if (removed && !marked) removed = RemoveDirectoryW(long_path(path_).c_str()) != 0;
  }
  if (is_open()) CloseHandle(handle_of(handle_));
  handle_ = closed;
  path_.clear();
  return removed;
}

bool inside_file::open(const std::string& folder, std::string_view relative) {
  close();
  // Each folder on the way is held open, deletion not shared, until the file is: none of them
  // can be swapped for a link meanwhile.
  std::vector<held_handle> folders;
  std::string path = folder;
  for (;;) {
    std::size_t slash = relative.find('/');
    std::string_view part = relative.substr(0, slash);
    if (part == ".." || part.find_first_of("\\:") != std::string_view::npos) {
      errno = EINVAL;
      return false;
    }
    path.append("\\").append(part);
    std::wstring name = long_path(path);
    BY_HANDLE_FILE_INFORMATION facts{};
    if (slash != std::string_view::npos) {
      relative.remove_prefix(slash + 1);
      held_handle h = open_itself(name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  FILE_FLAG_BACKUP_SEMANTICS);
      if (!h) return false;
      if (!GetFileInformationByHandle(h.get(), &facts) ||
          (facts.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
          (facts.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        errno = ELOOP;
        return false;
      }
      folders.push_back(std::move(h));
      continue;
    }
    held_handle h = open_itself(name, GENERIC_READ, FILE_SHARE_READ, FILE_FLAG_SEQUENTIAL_SCAN);
    if (!h) return false;
    // A device answers to some names in any folder (NUL, CON): it is no disk file.
    if (GetFileType(h.get()) != FILE_TYPE_DISK || !GetFileInformationByHandle(h.get(), &facts) ||
        (facts.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      errno = EINVAL;
      return false;
    }
    size_ = static_cast<std::int64_t>((static_cast<std::uint64_t>(facts.nFileSizeHigh) << 32) |
                                      facts.nFileSizeLow);
    handle_ = reinterpret_cast<std::intptr_t>(h.release());
    return true;
  }
}

bool inside_file::read(unsigned char* into, std::size_t count, std::size_t& got) {
  constexpr std::size_t most_per_call = 1 << 24;
  got = 0;
  while (got < count) {
    std::size_t want = count - got < most_per_call ? count - got : most_per_call;
    DWORD n = 0;
    if (!ReadFile(handle_of(handle_), into + got, static_cast<DWORD>(want), &n, nullptr))
      return false;
    if (n == 0) break;
    got += n;
  }
  return true;
}

bool inside_file::seek(std::int64_t offset) {
  LARGE_INTEGER to{};
  to.QuadPart = offset;
  return is_open() && SetFilePointerEx(handle_of(handle_), to, nullptr, FILE_BEGIN) != 0;
}

void inside_file::close() {
  if (is_open()) CloseHandle(handle_of(handle_));
  handle_ = closed;
  size_ = 0;
}

}  // namespace eulcp::platform
