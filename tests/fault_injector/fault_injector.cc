// Preloaded into eulcp by the tests (LD_PRELOAD): counts, from the program's main on, the calls of
// the function that EULCP_FAULT_CALL names (open, read, write, fsync, rename, mkdir, fstat, fcntl,
// unlink, malloc) and makes call number EULCP_FAULT_AT fail with errno EULCP_FAULT_ERRNO, as the
// system would. Each name covers its family: open also openat and fopen, read also pread and fread,
// write also pwrite and fwrite, fsync also fdatasync, rename also renameat, mkdir also mkdirat,
// fstat also fstatat, fcntl its lock commands alone, unlink also unlinkat, malloc also calloc and
// realloc. At the end of the
// run it writes the number of calls to EULCP_FAULT_COUNT, so that a test knows how many to try.
// Built with FAULT_INJECTOR_WITHOUT_ALLOCATIONS it leaves the allocator alone, for a program whose
// allocator is a sanitizer's.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#if !defined(FAULT_INJECTOR_WITHOUT_ALLOCATIONS)
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
}
#endif

namespace {

// Only the program's own run counts: not the loader's start-up, not this library's own calls.
std::atomic<bool> active{false};
std::atomic<long> calls{0};
const char* chosen = nullptr;
long fail_at = 0;
int fail_errno = EIO;

// Whether this call of `family` is the one to fail, errno then set.
bool fails(const char* family) {
  if (!active.load(std::memory_order_relaxed) || chosen == nullptr ||
      std::strcmp(chosen, family) != 0)
    return false;
  long n = calls.fetch_add(1) + 1;
  if (n != fail_at) return false;
  errno = fail_errno;
  return true;
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

void write_count() {
  active = false;
  const char* path = std::getenv("EULCP_FAULT_COUNT");
  if (path == nullptr) return;
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  char text[32];
  int n = std::snprintf(text, sizeof text, "%ld\n", calls.load());
  ssize_t ignored = ::write(fd, text, static_cast<size_t>(n));
  (void)ignored;
  ::close(fd);
}

using main_function = int (*)(int, char**, char**);
main_function real_main = nullptr;

int counted_main(int argc, char** argv, char** env) {
  chosen = std::getenv("EULCP_FAULT_CALL");
  if (const char* at = std::getenv("EULCP_FAULT_AT")) fail_at = std::atol(at);
  if (const char* e = std::getenv("EULCP_FAULT_ERRNO")) fail_errno = std::atoi(e);
  std::atexit(write_count);
  active = true;
  return real_main(argc, argv, env);
}

// The stream's error indicator, as a failed read or write of the system would set it.
void mark_stream_error(FILE* f) {
  constexpr int io_err_seen = 0x20;  // glibc's _IO_ERR_SEEN
  f->_flags |= io_err_seen;
}

bool is_lock(int cmd) {
  return cmd == F_SETLK || cmd == F_SETLKW || cmd == F_GETLK || cmd == F_OFD_SETLK ||
         cmd == F_OFD_SETLKW || cmd == F_OFD_GETLK;
}

}  // namespace

extern "C" int __libc_start_main(main_function main, int argc, char** argv, void (*init)(),
                                 void (*fini)(), void (*rtld_fini)(), void* stack_end) {
  real_main = main;
  auto real = next<int (*)(main_function, int, char**, void (*)(), void (*)(), void (*)(), void*)>(
      "__libc_start_main");
  return real(counted_main, argc, argv, init, fini, rtld_fini, stack_end);
}

extern "C" int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, mode_t) : 0;
  va_end(args);
  if (fails("open")) return -1;
  static auto real = next<int (*)(const char*, int, ...)>("open");
  return real(path, flags, mode);
}

extern "C" int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, mode_t) : 0;
  va_end(args);
  if (fails("open")) return -1;
  static auto real = next<int (*)(const char*, int, ...)>("open64");
  return real(path, flags, mode);
}

extern "C" int openat(int folder, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, mode_t) : 0;
  va_end(args);
  if (fails("open")) return -1;
  static auto real = next<int (*)(int, const char*, int, ...)>("openat");
  return real(folder, path, flags, mode);
}

extern "C" int openat64(int folder, const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  mode_t mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? va_arg(args, mode_t) : 0;
  va_end(args);
  if (fails("open")) return -1;
  static auto real = next<int (*)(int, const char*, int, ...)>("openat64");
  return real(folder, path, flags, mode);
}

extern "C" FILE* fopen(const char* path, const char* mode) {
  if (fails("open")) return nullptr;
  static auto real = next<FILE* (*)(const char*, const char*)>("fopen");
  return real(path, mode);
}

extern "C" FILE* fopen64(const char* path, const char* mode) {
  if (fails("open")) return nullptr;
  static auto real = next<FILE* (*)(const char*, const char*)>("fopen64");
  return real(path, mode);
}

extern "C" FILE* fdopen(int fd, const char* mode) {
  if (fails("open")) return nullptr;
  static auto real = next<FILE* (*)(int, const char*)>("fdopen");
  return real(fd, mode);
}

extern "C" ssize_t read(int fd, void* into, size_t count) {
  if (fails("read")) return -1;
  static auto real = next<ssize_t (*)(int, void*, size_t)>("read");
  return real(fd, into, count);
}

extern "C" ssize_t pread(int fd, void* into, size_t count, off_t at) {
  if (fails("read")) return -1;
  static auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  return real(fd, into, count, at);
}

extern "C" ssize_t pread64(int fd, void* into, size_t count, off_t at) {
  if (fails("read")) return -1;
  static auto real = next<ssize_t (*)(int, void*, size_t, off_t)>("pread64");
  return real(fd, into, count, at);
}

extern "C" size_t fread(void* into, size_t size, size_t count, FILE* f) {
  if (fails("read")) {
    mark_stream_error(f);
    return 0;
  }
  static auto real = next<size_t (*)(void*, size_t, size_t, FILE*)>("fread");
  return real(into, size, count, f);
}

extern "C" ssize_t write(int fd, const void* from, size_t count) {
  if (fails("write")) return -1;
  static auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  return real(fd, from, count);
}

extern "C" ssize_t pwrite(int fd, const void* from, size_t count, off_t at) {
  if (fails("write")) return -1;
  static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return real(fd, from, count, at);
}

extern "C" ssize_t pwrite64(int fd, const void* from, size_t count, off_t at) {
  if (fails("write")) return -1;
  static auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
  return real(fd, from, count, at);
}

extern "C" size_t fwrite(const void* from, size_t size, size_t count, FILE* f) {
  if (fails("write")) {
    mark_stream_error(f);
    return 0;
  }
  static auto real = next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
  return real(from, size, count, f);
}

extern "C" int fsync(int fd) {
  if (fails("fsync")) return -1;
  static auto real = next<int (*)(int)>("fsync");
  return real(fd);
}

extern "C" int fdatasync(int fd) {
  if (fails("fsync")) return -1;
  static auto real = next<int (*)(int)>("fdatasync");
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) {
  if (fails("rename")) return -1;
  static auto real = next<int (*)(const char*, const char*)>("rename");
  return real(from, to);
}

extern "C" int renameat(int from_folder, const char* from, int to_folder, const char* to) {
  if (fails("rename")) return -1;
  static auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
  return real(from_folder, from, to_folder, to);
}

extern "C" int renameat2(int from_folder, const char* from, int to_folder, const char* to,
                         unsigned flags) {
  if (fails("rename")) return -1;
  static auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return real(from_folder, from, to_folder, to, flags);
}

extern "C" int mkdir(const char* path, mode_t mode) {
  if (fails("mkdir")) return -1;
  static auto real = next<int (*)(const char*, mode_t)>("mkdir");
  return real(path, mode);
}

extern "C" int mkdirat(int folder, const char* path, mode_t mode) {
  if (fails("mkdir")) return -1;
  static auto real = next<int (*)(int, const char*, mode_t)>("mkdirat");
  return real(folder, path, mode);
}

extern "C" int fstat(int fd, struct stat* st) {
  if (fails("fstat")) return -1;
  static auto real = next<int (*)(int, struct stat*)>("fstat");
  return real(fd, st);
}

extern "C" int fstat64(int fd, struct stat64* st) {
  if (fails("fstat")) return -1;
  static auto real = next<int (*)(int, struct stat64*)>("fstat64");
  return real(fd, st);
}

extern "C" int fstatat(int folder, const char* path, struct stat* st, int flags) {
  if (fails("fstat")) return -1;
  static auto real = next<int (*)(int, const char*, struct stat*, int)>("fstatat");
  return real(folder, path, st, flags);
}

extern "C" int fstatat64(int folder, const char* path, struct stat64* st, int flags) {
  if (fails("fstat")) return -1;
  static auto real = next<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
  return real(folder, path, st, flags);
}

extern "C" int fcntl(int fd, int cmd, ...) {
  va_list args;
  va_start(args, cmd);
  void* arg = va_arg(args, void*);
  va_end(args);
  if (is_lock(cmd) && fails("fcntl")) return -1;
  static auto real = next<int (*)(int, int, ...)>("fcntl");
  return real(fd, cmd, arg);
}

extern "C" int fcntl64(int fd, int cmd, ...) {
  va_list args;
  va_start(args, cmd);
  void* arg = va_arg(args, void*);
  va_end(args);
  if (is_lock(cmd) && fails("fcntl")) return -1;
  static auto real = next<int (*)(int, int, ...)>("fcntl64");
  return real(fd, cmd, arg);
}

extern "C" int unlink(const char* path) {
  if (fails("unlink")) return -1;
  static auto real = next<int (*)(const char*)>("unlink");
  return real(path);
}

extern "C" int unlinkat(int folder, const char* path, int flags) {
  if (fails("unlink")) return -1;
  static auto real = next<int (*)(int, const char*, int)>("unlinkat");
  return real(folder, path, flags);
}

#if !defined(FAULT_INJECTOR_WITHOUT_ALLOCATIONS)
// glibc's own allocator behind these: looking the next one up would allocate.
extern "C" void* malloc(size_t size) {
  if (fails("malloc")) return nullptr;
  return __libc_malloc(size);
}

extern "C" void* calloc(size_t count, size_t size) {
  if (fails("malloc")) return nullptr;
  return __libc_calloc(count, size);
}

extern "C" void* realloc(void* block, size_t size) {
  if (size != 0 && fails("malloc")) return nullptr;
  return __libc_realloc(block, size);
}
#endif
