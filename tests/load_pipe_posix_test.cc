// The load from a file that is not a regular one: a named pipe, standard input as a pipe. It is
// read to its end, at most 10,000,000 bytes, and a wait for its writer ends at an interrupt.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "background_run_posix.h"
#include "test_support.h"
#include "test_support_posix.h"

namespace eulcp::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view loading = "\nLoading Worksheet\n\n";
constexpr std::size_t most_bytes = 10'000'000;  // what a document once could hold

// SCOTT's Sales in the source; the copy goes to the same EUL. A named pipe "wb" beside it.
struct pipe_load {
  eul_pair euls{eul_version::v4};
  fs::path fifo = euls / "wb";

  pipe_load() {
    euls.source().add_user(1, "SCOTT");
    euls.source().add_v4_document(10, "Sales", 1, "stored bytes");
    if (::mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  }
  std::vector<std::string> args(const std::string& file) const {
    return {"fromuser=" + sqlite_connect_text("scott", "pw", "src.db"), "workbook=Sales",
            "toschema=SCOTT", "file=" + file, "action=load"};
  }
  process_options options() const {
    process_options o;
    o.working_directory = euls.folder();
    return o;
  }
  std::string copies() {
    return euls.source().scalar("select count(*) from EUL4_DOCUMENTS where DOC_NAME = 'Sales_NEW'");
  }
};

// Writes the bytes into the named pipe as soon as a reader opens it, then closes its end; a
// reader that goes before the end takes the rest with it.
class pipe_writer {
 public:
  pipe_writer(const fs::path& fifo, std::string bytes)
      : thread_([fifo, bytes = std::move(bytes)] {
          int fd = ::open(fifo.c_str(), O_WRONLY);
          if (fd < 0) return;
          std::size_t at = 0;
          while (at < bytes.size()) {
            ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
          }
          ::close(fd);
        }) {}
  ~pipe_writer() { thread_.join(); }
  pipe_writer(const pipe_writer&) = delete;
  pipe_writer& operator=(const pipe_writer&) = delete;

 private:
  std::thread thread_;
};

// A reader that leaves early must not end the test with SIGPIPE.
class broken_pipes_ignored {
 public:
  broken_pipes_ignored() : old_(std::signal(SIGPIPE, SIG_IGN)) {}
  ~broken_pipes_ignored() { std::signal(SIGPIPE, old_); }
  broken_pipes_ignored(const broken_pipes_ignored&) = delete;
  broken_pipes_ignored& operator=(const broken_pipes_ignored&) = delete;

 private:
  void (*old_)(int);
};

enum class reached { by_name, as_standard_input };

struct size_case {
  const char* name;
  std::size_t bytes;
};
void PrintTo(const size_case& c, std::ostream* os) {
  *os << c.name;
}

class LoadFromAPipe : public ::testing::TestWithParam<std::tuple<size_case, reached>> {};

TEST_P(LoadFromAPipe, ReadsItToItsEnd) {
  auto [c, how] = GetParam();
  broken_pipes_ignored ignored;
  pipe_load load;
  std::string document = every_byte_value(c.bytes);
  std::string file = how == reached::by_name ? "wb" : "/dev/stdin";
  fs::path fifo = load.fifo;
  process_result r;
  {
    pipe_writer writer(fifo, document);
    r = run_eulcp_prepared(load.args(file), load.options(), [&] {
      if (how == reached::as_standard_input) ::dup2(::open(fifo.c_str(), O_RDONLY), 0);
    });
  }

  if (c.bytes == 0) {
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(text_after(r.out, loading), "Workbook not found!\n");
    EXPECT_EQ(load.copies(), "0");
  } else {
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(text_after(r.out, loading),
              "Inserting discoverer worksheet of " + std::to_string(c.bytes) + " bytes\n");
    EXPECT_TRUE(load.euls.source().blob(
                    "select DOC_DOCUMENT from EUL4_DOCUMENTS where DOC_NAME = 'Sales_NEW'") ==
                document);
  }
  EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, LoadFromAPipe,
    ::testing::Combine(::testing::Values(size_case{"Empty", 0}, size_case{"Small", 5},
                                         size_case{"MoreThanAPipeHolds", 200'000},
                                         size_case{"PastTheOldCapacity", most_bytes + 1}),
                       ::testing::Values(reached::by_name, reached::as_standard_input)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) == reached::by_name ? "ByName" : "AsStandardInput");
    });

class LoadWaitingForAWriter : public ::testing::TestWithParam<int> {};

TEST_P(LoadWaitingForAWriter, EndsAtAnInterrupt) {
  int signal_number = GetParam();
  pipe_load load;
  std::string before = load.euls.source().dump_all();

  background_run run(load.args("wb"), load.options());
  std::this_thread::sleep_for(500ms);  // into the wait
  run.send(signal_number);
  // A run that sat on in the wait would hold the test up for good: a writer that comes lets it
  // go on, and the test says what happened.
  bool ended = false;
  for (int i = 0; i < 400 && !ended; ++i) {
    std::this_thread::sleep_for(50ms);
    ended = run.ended();
  }
  if (!ended) {
    int writer = ::open(load.fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  process_result r = run.wait();

  EXPECT_TRUE(ended) << "the load waited on for a writer after the interrupt";
  EXPECT_EQ(r.status, 128 + signal_number) << r.out << r.err;
  EXPECT_EQ(r.err, "Interrupted\n");
  EXPECT_EQ(text_after(r.out, loading), "");
  EXPECT_EQ(load.euls.source().dump_all(), before);
}

INSTANTIATE_TEST_SUITE_P(Signals, LoadWaitingForAWriter, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return signal_name(info.param); });

}  // namespace
}  // namespace eulcp::testing
