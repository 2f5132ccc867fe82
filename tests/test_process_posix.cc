// The test support on POSIX systems: processes by fork and exec, folders by mkdtemp.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include "prepared_exec_posix.h"
#include "test_support.h"
#include "test_support_posix.h"

namespace eulcp::testing {
namespace fs = std::filesystem;

namespace {

// The program with a step in the child before exec, and standard output optionally a pipe.
process_result spawn(const std::vector<std::string>& args, const process_options& options,
                     const std::function<void()>& prepare, bool piped_out) {
  scratch_dir capture;
  fs::path out_path = capture / "stdout";
  fs::path err_path = capture / "stderr";
  int pipe_ends[2] = {-1, -1};
  if (piped_out && ::pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
  prepared_exec program(args, options.environment);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int out =
        piped_out ? pipe_ends[1] : ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int in = ::open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (piped_out) {
      ::close(pipe_ends[0]);
      ::close(pipe_ends[1]);
    }
    if (!options.working_directory.empty() && chdir(options.working_directory.c_str()) != 0)
      _exit(126);
    if (prepare) prepare();
    program.exec();
  }
  std::string piped;
  if (piped_out) {
    ::close(pipe_ends[1]);
    char chunk[65536];
    for (;;) {
      ssize_t n = ::read(pipe_ends[0], chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      piped.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(pipe_ends[0]);
  }
  int status = 0;
  struct rusage usage {};
  while (wait4(pid, &status, 0, &usage) < 0) {
  }
  process_result r;
  r.peak_kib = usage.ru_maxrss;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = piped_out ? std::move(piped) : read_file(out_path);
  r.err = read_file(err_path);
  r.out_bytes = r.out;
  return r;
}

std::vector<std::string> with_program(const std::vector<std::string>& args) {
  std::vector<std::string> all{eulcp_path()};
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

}  // namespace

process_result run_program(const std::vector<std::string>& args, const process_options& options) {
  return spawn(args, options, nullptr, false);
}

process_result run_eulcp_prepared(const std::vector<std::string>& args,
                                  const process_options& options,
                                  const std::function<void()>& prepare) {
  return spawn(with_program(args), options, prepare, false);
}

process_result run_program_prepared(const std::vector<std::string>& args,
                                    const process_options& options,
                                    const std::function<void()>& prepare) {
  return spawn(args, options, prepare, false);
}

process_result run_eulcp_piped(const std::vector<std::string>& args,
                               const process_options& options) {
  return spawn(with_program(args), options, nullptr, true);
}

void drop_permission_override() {
  // Root keeps after exec only what its bounding set allows.
  ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
  ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0);
}

scratch_dir::scratch_dir() {
  std::string templ = (fs::temp_directory_path() / "eulcp-test-XXXXXX").string();
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

fs::path test_program_folder() {
  return fs::read_symlink("/proc/self/exe").parent_path();
}

std::FILE* open_stream(const fs::path& p, const char* mode) {
  return std::fopen(p.c_str(), mode);
}

fs::path program_on_path(std::string_view name) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path != nullptr ? path : "";
  while (!rest.empty()) {
    std::string_view folder = rest.substr(0, rest.find(':'));
    rest.remove_prefix(std::min(rest.size(), folder.size() + 1));
    if (fs::path candidate = fs::path(folder) / name; !folder.empty() && fs::exists(candidate))
      return candidate;
  }
  return {};
}

void set_environment(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

std::string_view library_path_variable() {
  return "LD_LIBRARY_PATH";
}

std::string wine_version() {
  return {};
}

fs::path client_in_oracle_home(const fs::path& home) {
  return home / "lib" / "libclntsh.so";
}

std::string missing_file_reason() {
  return std::strerror(ENOENT);
}

std::string missing_folder_reason() {
  return std::strerror(ENOENT);
}

std::string system_path(std::string_view path) {
  return std::string(path);
}

std::string not_a_library_problem(const std::string& file_name) {
  return file_name + ": invalid ELF header";
}

// The loader names the library it could not find, not the client that needs it.
std::string missing_library_problem(const std::string&) {
  return "libabsent_library.so: cannot open shared object file: No such file or directory";
}

std::string local_time_text() {
  // time() may read a coarse clock that lags the one SQLite reads by a few milliseconds.
  std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  return text;
}

}  // namespace eulcp::testing
