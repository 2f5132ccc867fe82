// A stand-in for the Oracle client library, for the tests: it exports the OCI entry points that
// eulcp calls, writes every call with its arguments to the file named by OCI_STANDIN_LOG, and
// answers from the script named by OCI_STANDIN_SCRIPT (see standin_script.h); both are read at
// the first call. One call runs at a time, OCIBreak from another thread included. Its numbers are
// written down here from Oracle's documentation, apart from the program's own declarations, so
// that a wrong constant in either shows up as a refused call.
//
// It is as strict as the strictest client: OCIBreak only on an environment created threaded and
// with an error handle no call in progress uses; no OCIReset on a blocking session; no other call
// on a session's handles from a second thread while a call is in progress; positional binds only
// for a text without repeated names; no use of what a failed prepare left. It counts the round
// trips of each statement (the execute, and each fetch that the rows already brought cannot
// serve), and serves SET TRANSACTION READ ONLY, refusing changes inside it.
//
// Where a real client is harsher than a kind one, it is too: a query with a LONG or LONG RAW
// column is not prefetched, so each of its fetches is a round trip; a prepare fails only for a
// client's reason, and a server's (ORA-00942) comes at the execute; OCISessionEnd commits what
// is open; freeing a handle whose children live, or one that another thread is inside a call on
// (OCIBreak included), ends the process, for a real client would free them under that call.
// It answers with information (OCI_SUCCESS_WITH_INFO) where the script says so, and as a
// database of another character set or a client that compares linguistically. A commit, or a
// session's end, that keeps changes writes "  commits the open changes" after its line.
// A LONG RAW bound or defined in pieces goes through the program's callbacks exactly as Oracle
// documents them: every piece code, length, indicator and answer is checked, and a wrong one
// fails the call.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cinttypes>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "standin_script.h"

namespace standin {
namespace {

// Each exported function takes one process-wide lock, looks up the raw pointers it was given in
// the handle table of a single client object, settles on a return code, logs the call and returns.
// A connection is built up in steps that later calls check: attach a server, set it on a service
// context, begin a session, prepare a statement, bind and define, execute, then fetch. Script
// rules are looked up by keys such as "attach <link>", "logon <user>" and "sql <text>", and a call
// without a rule goes through. An error's code and text stay in the error handle until OCIErrorGet
// reads them.
constexpr int oci_success = 0;
constexpr int oci_success_with_info = 1;
constexpr int oci_no_data = 100;
constexpr int oci_error = -1;
// Returned when a pointer is not a live handle of the wanted type. No message goes with it, since
// the error handle itself may be the bad one.
constexpr int oci_invalid_handle = -2;

constexpr unsigned htype_env = 1;
constexpr unsigned htype_error = 2;
constexpr unsigned htype_svcctx = 3;
constexpr unsigned htype_stmt = 4;
constexpr unsigned htype_bind = 5;
constexpr unsigned htype_define = 6;
constexpr unsigned htype_server = 8;
constexpr unsigned htype_session = 9;

constexpr unsigned attr_server = 6;
constexpr unsigned attr_session = 7;
constexpr unsigned attr_username = 22;
constexpr unsigned attr_password = 23;
constexpr unsigned attr_row_count = 9;
constexpr unsigned attr_prefetch_rows = 11;
constexpr unsigned attr_ub8_row_count = 457;

constexpr unsigned oci_threaded = 1;

constexpr unsigned cred_rdbms = 1;
constexpr unsigned cred_ext = 2;

constexpr std::uint16_t sqlt_int = 3;
constexpr std::uint16_t sqlt_vcs = 9;
constexpr std::uint16_t sqlt_lvb = 95;
constexpr std::uint16_t sqlt_avc = 97;
constexpr std::uint16_t sqlt_lbi = 24;

// Pieces, and what a piecewise callback answers to go on.
constexpr unsigned data_at_exec = 2;
constexpr unsigned dynamic_fetch = 2;
constexpr std::uint8_t one_piece = 0;
constexpr std::uint8_t first_piece = 1;
constexpr std::uint8_t next_piece = 2;
constexpr std::uint8_t last_piece = 3;
constexpr std::int32_t oci_continue = -24200;

using in_bind_callback = std::int32_t (*)(void*, void*, unsigned, unsigned, void**, unsigned*,
                                          std::uint8_t*, void**);
using out_bind_callback = std::int32_t (*)(void*, void*, unsigned, unsigned, void**, unsigned**,
                                           std::uint8_t*, void**, std::uint16_t**);
using define_callback = std::int32_t (*)(void*, void*, unsigned, void**, unsigned**, std::uint8_t*,
                                         void**, std::uint16_t**);

struct handle;

struct bound {
  void* value = nullptr;
  std::int32_t size = 0;
  std::uint16_t type = 0;
  // In pieces (OCI_DATA_AT_EXEC): its handle, and the callback OCIBindDynamic gave it.
  bool in_pieces = false;
  handle* bind = nullptr;
  void* context = nullptr;
  in_bind_callback next = nullptr;
};

struct defined {
  void* value = nullptr;
  std::int32_t size = 0;
  std::uint16_t type = 0;
  std::int16_t* indicator = nullptr;
  std::uint16_t* length = nullptr;
  std::uint16_t* code = nullptr;
  // In pieces (OCI_DYNAMIC_FETCH): its handle, and the callback OCIDefineDynamic gave it.
  bool in_pieces = false;
  handle* define = nullptr;
  void* context = nullptr;
  define_callback next = nullptr;
};

struct handle {
  unsigned type = 0;
  std::string name;
  // What freeing it would free too: the environment of the others, the service context of a
  // statement.
  handle* parent = nullptr;
  // environment: its mode; anything else: the environment it was made from
  unsigned mode = 0;
  handle* env = nullptr;
  // a statement: its service context; what a failed prepare left is dead
  handle* svc = nullptr;
  bool dead = false;
  // service context: a read-only transaction is open, or a change is
  bool read_only = false;
  bool changed = false;
  // error handles, and the environment for its own creation
  int error_code = 0;
  std::string error_text;
  // server
  bool attached = false;
  // service context
  handle* server = nullptr;
  handle* user = nullptr;
  unsigned breaks = 0;  // service context and server: OCIBreak calls on it so far
  bool binary = false;  // the session compares as NLS_COMP=BINARY NLS_SORT=BINARY
  // session
  std::optional<std::string> username;
  // The password is not copied: the logon reads it where the caller keeps it, so a caller that
  // changes or frees it before the logon is done is caught.
  const char* password = nullptr;
  std::size_t password_size = 0;
  bool begun = false;
  // statement
  std::string sql;
  unsigned placeholders = 0;
  std::vector<std::string> names;  // of the placeholders in order, in lower case, no colon
  bool select = false;
  std::map<unsigned, bound> binds;
  // What the server says of the text when it parses it, at the first execute.
  std::optional<std::pair<int, std::string>> parse_error;
  rule own;  // the answer the stand-in gives itself (the database's character set, a name)
  std::map<unsigned, defined> defines;
  std::vector<handle*> children;  // its binds and defines
  const rule* answer = nullptr;
  std::size_t next_row = 0;
  bool executed = false;  // a query has run and its rows may be fetched
  // What the client holds of the answer: rows brought by the round trips so far, and whether
  // the last one told the end.
  unsigned prefetch = 1;  // OCI's default
  std::size_t brought = 0;
  bool end_known = false;
  unsigned round_trips = 0;
  std::uint64_t row_count = 0;
};

// A call that waits (a blocked execute or attach) with the handles it was given.
struct call_in_progress {
  std::thread::id thread;
  std::vector<const handle*> handles;
};

// A handle that an earlier bind or define of this statement made; anything else passed in is
// taken as no handle at all.
bool is_child(const handle* stmt, const void* given, unsigned type) {
  // The given pointer is compared but not followed, so one that points to no child just fails to
  // match. The type must agree as well: a bind handle passed to a define is not used again.
  for (const handle* child : stmt->children)
    if (child == given && child->type == type) return true;
  return false;
}

// Makes any bytes printable on a single log line, so that one call stays one line. The three bytes
// A, newline and 0xE9 come out as "A\n\xe9", quotes included.
std::string quoted(const std::string& s) {
  std::string out = "\"";
  // The loop variable is unsigned because a byte such as 0xE9 held in a signed char would be
  // negative and print as ffffffe9.
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// The 32-bit FNV-1a hash: xor first, then multiply, wrapping modulo 2^32. Zero bytes give the
// start value, 811c9dc5 in hex. It stands for long values in the log and for passwords in the
// script.
std::uint32_t fnv1a(const unsigned char* p, std::size_t n) {
  std::uint32_t h = 2166136261u;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

bool name_character(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A placeholder is a colon before a name, outside quoted literals; names are not case sensitive.
[[maybe_unused]] std::vector<std::string> placeholder_names(const std::string& sql) {
  std::vector<std::string> names;
  bool quoted_text = false;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    if (sql[i] == '\'') quoted_text = !quoted_text;
    if (quoted_text || sql[i] != ':' || i + 1 >= sql.size() || !name_character(sql[i + 1]))
      continue;
    std::size_t end = i + 1;
    while (end < sql.size() && name_character(sql[end])) ++end;
    names.push_back(lower(sql.substr(i + 1, end - i - 1)));
  }
  return names;
}

bool names_repeat(const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t k = i + 1; k < names.size(); ++k)
      if (names[i] == names[k]) return true;
  return false;
}

// The text with its blanks folded and in upper case, to tell what kind of statement it is.
std::string statement_kind(const std::string& sql) {
  std::string folded;
  for (char c : sql) {
    bool blank = c == ' ' || c == '\t' || c == '\n' || c == '\r';
    if (blank && (folded.empty() || folded.back() == ' ')) continue;
    folded.push_back(blank ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  while (!folded.empty() && folded.back() == ' ') folded.pop_back();
  return folded;
}

// Whether a prepare that fails with this code fails for a reason of the client's own: a prepare
// does not reach the server, so anything else is the server's to say at the execute.
[[maybe_unused]] bool client_reason(int code) {
  return code == 1019 || (code >= 24000 && code < 25000);
}

// What a database of this character set keeps of a UTF-8 text: each character it lacks becomes
// "?", so two texts may become one.
std::string through_charset(const std::string& text, const std::string& charset) {
  if (charset == "AL32UTF8" || charset == "UTF8") return text;
  const std::uint32_t most =
      charset == "WE8ISO8859P1" || charset == "WE8MSWIN1252" || charset == "WE8ISO8859P15" ? 0xFF
                                                                                           : 0x7F;
  std::string kept;
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (i + n > text.size()) n = text.size() - i;
    std::uint32_t code = n == 1 ? lead : lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    if (code <= most)
      kept.append(text, i, n);
    else
      kept.push_back('?');
    i += n;
  }
  return kept;
}

bool same_ignoring_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

class client {
 public:
  client() {
    const char* log = std::getenv("OCI_STANDIN_LOG");
    if (log != nullptr) log_path_ = log;
    const char* path = std::getenv("OCI_STANDIN_SCRIPT");
    std::string problem;
    if (path != nullptr) script_ = script::load(path, problem);
    if (!problem.empty()) write("script " + problem);
  }
  // A handle still there when the process ends was never freed.
  ~client() {
    for (const auto& [address, h] : handles_)
      if (h->type != htype_bind && h->type != htype_define && !h->dead) write("unfreed " + h->name);
  }

  // Opens, appends and closes for each line, so lines already written survive a crash of the
  // program, and a restart with the same path adds to the file. Without a path, or when the file
  // does not open, the line is dropped silently.
  void write(const std::string& line) {
    if (log_path_.empty()) return;
    if (std::FILE* f = std::fopen(log_path_.c_str(), "ab")) {
      std::fputs(line.c_str(), f);
      std::fputc('\n', f);
      std::fclose(f);
    }
  }

  // Creates a handle owned by the table and names it by type and running number: the second error
  // handle is err2. Numbers are not used again after a free, so a name in the log means one handle
  // for the life of this client.
  handle* make(unsigned type) {
    static const std::map<unsigned, std::string> prefixes = {
        {htype_env, "env"},   {htype_error, "err"},  {htype_svcctx, "svc"}, {htype_stmt, "stmt"},
        {htype_bind, "bind"}, {htype_define, "def"}, {htype_server, "srv"}, {htype_session, "ses"}};
    auto h = std::make_unique<handle>();
    h->type = type;
    auto prefix = prefixes.find(type);
    h->name = (prefix != prefixes.end() ? prefix->second : "h" + std::to_string(type)) +
              std::to_string(++counters_[type]);
    // The address is taken before the move, which leaves h empty.
    handle* raw = h.get();
    handles_[raw] = std::move(h);
    return raw;
  }

  // The live handle at `p` of the given type, or null. What a failed prepare left is no handle,
  // and its use is written down.
  handle* find(const void* p, unsigned type) {
    auto it = handles_.find(const_cast<void*>(p));
    if (it != handles_.end() && it->second->dead) {
      write("refused: " + it->second->name + " is what a failed prepare left");
      return nullptr;
    }
    return it != handles_.end() && it->second->type == type ? it->second.get() : nullptr;
  }

  // Whether a call of another thread is in progress on the session these handles belong to.
  bool in_use_elsewhere(std::initializer_list<const void*> given) {
    for (const call_in_progress& busy : busy_) {
      if (busy.thread == std::this_thread::get_id()) continue;
      for (const void* p : given) {
        auto it = handles_.find(const_cast<void*>(p));
        if (it == handles_.end()) continue;
        const handle* h = it->second.get();
        for (const handle* used : busy.handles) {
          if (used == nullptr) continue;
          bool same_session =
              h == used || (h->svc != nullptr && h->svc == used) ||
              (used->type == htype_svcctx && (h == used->server || h == used->user));
          if (same_session) return true;
        }
      }
    }
    return false;
  }
  // Whether an error handle is one that a call in progress reports into.
  bool error_in_use(const void* err) {
    for (const call_in_progress& busy : busy_)
      for (const handle* used : busy.handles)
        if (used == err) return true;
    return false;
  }
  // A break under way from another thread, which a free must not pull its handles from under.
  void begin_breaking(std::vector<const handle*> handles) {
    breaking_.push_back({std::this_thread::get_id(), std::move(handles)});
  }
  void end_breaking() {
    std::erase_if(breaking_,
                  [](const call_in_progress& b) { return b.thread == std::this_thread::get_id(); });
  }
  // Whether another thread is inside a call on `h` or on a handle that freeing `h` frees.
  bool inside_a_call(const handle* h) const {
    for (const std::vector<call_in_progress>* calls : {&busy_, &breaking_})
      for (const call_in_progress& busy : *calls) {
        if (busy.thread == std::this_thread::get_id()) continue;
        for (const handle* used : busy.handles)
          for (const handle* up = used; up != nullptr; up = up->parent)
            if (up == h) return true;
      }
    return false;
  }
  std::vector<std::string> live_children(const handle* h) const {
    std::vector<std::string> names;
    for (const auto& [address, other] : handles_)
      if (other->parent == h && !other->dead) names.push_back(other->name);
    return names;
  }

  void begin_waiting(std::vector<const handle*> handles) {
    busy_.push_back({std::this_thread::get_id(), std::move(handles)});
  }
  void end_waiting() {
    std::erase_if(busy_,
                  [](const call_in_progress& b) { return b.thread == std::this_thread::get_id(); });
  }

  // Unlike find(), it ignores the type, so the log shows which handle was really passed even when
  // the call is refused for its type.
  std::string name_of(const void* p) {
    auto it = handles_.find(const_cast<void*>(p));
    if (p == nullptr) return "null";
    return it != handles_.end() ? it->second->name : "unknown";
  }

  // The children go first: erasing h destroys the list that the loop walks. Log lines that name h
  // must be built before this call.
  void drop(handle* h) {
    for (handle* child : h->children) handles_.erase(child);
    handles_.erase(h);
  }

  std::size_t live_others(const handle* except) const {
    std::size_t n = 0;
    for (const auto& [address, h] : handles_)
      if (h.get() != except && h->type != htype_bind && h->type != htype_define && !h->dead) ++n;
    return n;
  }

  // Returns null when no rule fits, which every caller takes as "no special answer". The key must
  // match what the script reader expects, word before the space included.
  const rule* answer(const std::string& key) { return script_.answer(key); }

  // Every live statement, for what is found by one of its bind or define handles.
  std::vector<handle*> statements() {
    std::vector<handle*> found;
    for (const auto& [address, h] : handles_)
      if (h->type == htype_stmt && !h->dead) found.push_back(h.get());
    return found;
  }

 private:
  std::string log_path_;
  script script_;
  std::map<void*, std::unique_ptr<handle>> handles_;
  std::map<unsigned, int> counters_;
  std::vector<call_in_progress> busy_;
  std::vector<call_in_progress> breaking_;
};

// Every entry point holds it for the whole call; a blocked execute lets it go while it waits.
std::unique_lock<std::mutex> hold() {
  // A std::mutex cannot be taken twice by one thread, so an entry point must not call another
  // entry point; shared work goes into helpers that expect the lock to be held.
  static std::mutex calls;
  return std::unique_lock<std::mutex>(calls);
}

// One condition serves all connections, so every waiter is woken by any break and must check the
// count of its own handle.
std::condition_variable& break_called() {
  static std::condition_variable c;
  return c;
}

// Held by pointer so that oci_standin_restart can destroy the client and the next call can build a
// new one.
std::unique_ptr<client>& current_client() {
  static std::unique_ptr<client> c;
  return c;
}

// Call it with the lock held, and do not keep the reference beyond the call: a restart destroys
// the object behind it.
client& the_client() {
  std::unique_ptr<client>& c = current_client();
  if (!c) c = std::make_unique<client>();
  return *c;
}

// Records the error and returns oci_error, so that a caller can write "return fail(...)". Some
// callers ignore the result because they need the message with another return code, as for a
// truncated column or the end of the rows.
int fail(handle* err, int code, const std::string& text) {
  if (err != nullptr) {
    err->error_code = code;
    err->error_text = text + "\n";
  }
  return oci_error;
}

// A success that carries a record, read as an error's is.
int inform(handle* err, int code, const std::string& text) {
  fail(err, code, text);
  return oci_success_with_info;
}

std::string returns(int rc) {
  return " = " + std::to_string(rc);
}

// Touches every byte a caller says is there, so that a size past the caller's storage shows
// under AddressSanitizer.
void read_all(const void* p, std::int32_t size) {
  // Reading through volatile keeps the compiler from dropping reads whose sum nobody uses. A size
  // of zero or less reads nothing.
  const volatile unsigned char* bytes = static_cast<const unsigned char*>(p);
  unsigned sum = 0;
  for (std::int32_t i = 0; i < size; ++i) sum += bytes[i];
  (void)sum;
}

// The value of one bind as the server would read it; an empty optional for a refused one.
std::optional<std::string> bound_value(const bound& b) {
  read_all(b.value, b.size);
  const auto* p = static_cast<const unsigned char*>(b.value);
  switch (b.type) {
    case sqlt_int: {
      std::int64_t v = 0;
      if (b.size == 8) {
        std::memcpy(&v, p, 8);
      } else if (b.size == 4) {
        std::int32_t n = 0;
        std::memcpy(&n, p, 4);
        v = n;
      } else {
        return std::nullopt;
      }
      return "int " + std::to_string(v);
    }
    case sqlt_vcs: {
      std::uint16_t n = 0;
      std::memcpy(&n, p, 2);
      if (b.size < 2 || n > b.size - 2) return std::nullopt;
      return "vcs " + quoted(std::string(reinterpret_cast<const char*>(p) + 2, n));
    }
    case sqlt_avc: {
      const void* nul = std::memchr(p, 0, static_cast<std::size_t>(b.size));
      if (nul == nullptr) return std::nullopt;
      return "avc " + quoted(std::string(reinterpret_cast<const char*>(p)));
    }
    case sqlt_lvb: {
      std::uint32_t n = 0;
      std::memcpy(&n, p, 4);
      if (b.size < 4 || n > static_cast<std::uint32_t>(b.size - 4)) return std::nullopt;
      char hash[16];
      std::snprintf(hash, sizeof hash, "%08" PRIx32, fnv1a(p + 4, n));
      return "lvb " + std::to_string(n) + " fnv1a=" + hash;
    }
  }
  return std::nullopt;
}

// The characters of a text bind, as the server receives them; empty for any other.
std::string bound_text(const bound& b) {
  const auto* p = static_cast<const char*>(b.value);
  if (b.type == sqlt_vcs && b.size >= 2) {
    std::uint16_t n = 0;
    std::memcpy(&n, p, 2);
    return n <= b.size - 2 ? std::string(p + 2, n) : std::string();
  }
  if (b.type == sqlt_avc && std::memchr(p, 0, static_cast<std::size_t>(b.size)) != nullptr)
    return std::string(p);
  return {};
}

// A LONG or LONG RAW column in the select list, which the program defines as LONG VARRAW (or as
// LONG or LONG RAW themselves).
bool has_long_column(const handle* stmt) {
  for (const auto& [position, d] : stmt->defines)
    if (d.type == sqlt_lvb || d.type == 8 || d.type == 24) return true;
  return false;
}

// Oracle turns prefetching off for a query with a LONG column: each row is a round trip.
std::size_t prefetch_of(const handle* stmt) {
  return has_long_column(stmt) ? 0 : stmt->prefetch;
}

std::string piece_name(std::uint8_t piece) {
  switch (piece) {
    case one_piece:
      return "OCI_ONE_PIECE";
    case first_piece:
      return "OCI_FIRST_PIECE";
    case next_piece:
      return "OCI_NEXT_PIECE";
    case last_piece:
      return "OCI_LAST_PIECE";
  }
  return "piece code " + std::to_string(piece);
}

// A bind in pieces, asked for piece after piece as the server reads it: the first is the only
// one or the first, each after it a next or the last, and none comes after the only or the last.
// The value as the server would read it, with its pieces counted; `refused` says why not.
std::optional<std::string> pieces_bound(const bound& b, std::string& refused) {
  if (b.next == nullptr) {
    refused = "no OCIBindDynamic callback";
    return std::nullopt;
  }
  std::uint32_t hash = 2166136261u;
  std::int64_t total = 0;
  unsigned pieces = 0;
  bool null = false;
  for (bool ended = false; !ended; ++pieces) {
    void* buffer = nullptr;
    unsigned length = 0;
    std::uint8_t piece = 0xFF;
    void* indicator = nullptr;
    std::int32_t answer = b.next(b.context, b.bind, 0, 0, &buffer, &length, &piece, &indicator);
    if (answer != oci_continue) {
      refused = "the callback answered " + std::to_string(answer);
      return std::nullopt;
    }
    bool first = pieces == 0;
    bool allowed = first ? piece == one_piece || piece == first_piece
                         : piece == next_piece || piece == last_piece;
    if (!allowed) {
      refused = "piece " + std::to_string(pieces + 1) + " is " + piece_name(piece);
      return std::nullopt;
    }
    if (indicator == nullptr) {
      refused = "piece " + std::to_string(pieces + 1) + " has no indicator";
      return std::nullopt;
    }
    std::int16_t ind = 0;
    std::memcpy(&ind, indicator, sizeof ind);
    if (ind == -1) {
      if (piece != one_piece) {
        refused = "a NULL in more than one piece";
        return std::nullopt;
      }
      null = true;
    } else if (length > 0 && buffer == nullptr) {
      refused = "piece " + std::to_string(pieces + 1) + " has no buffer";
      return std::nullopt;
    }
    total += null ? 0 : length;
    if (total > b.size) {
      refused = "more bytes than the bind's size";
      return std::nullopt;
    }
    if (!null && length > 0) {
      const auto* bytes = static_cast<const unsigned char*>(buffer);
      for (unsigned i = 0; i < length; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    }
    ended = piece == one_piece || piece == last_piece;
  }
  if (null) return "lbi NULL pieces=1";
  char text[16];
  std::snprintf(text, sizeof text, "%08" PRIx32, hash);
  return "lbi " + std::to_string(total) + " fnv1a=" + text + " pieces=" + std::to_string(pieces);
}

// A value into a define in pieces: the callback is asked for a buffer for each piece, the first
// as OCI_FIRST_PIECE and every other as OCI_NEXT_PIECE, and told in the length it gave how much
// the piece holds. A NULL takes one buffer and says so in the indicator.
int deliver_pieces(handle* err, defined& d, const value& v) {
  if (d.next == nullptr) return fail(err, 24374, "ORA-24374: define not done before fetch");
  const bool null = v.type == value::kind::null;
  // A document of the script is not copied: a large one would take as much again.
  const std::string number = v.type == value::kind::integer ? std::to_string(v.integer) : "";
  const std::string& bytes = v.type == value::kind::integer ? number : v.bytes;
  if (static_cast<std::int64_t>(bytes.size()) > d.size)
    return fail(err, 1406, "ORA-01406: fetched column value was truncated");
  std::size_t at = 0;
  for (bool first = true; first || at < bytes.size(); first = false) {
    void* buffer = nullptr;
    unsigned* length = nullptr;
    std::uint8_t piece = first ? first_piece : next_piece;
    void* indicator = nullptr;
    std::uint16_t* code = nullptr;
    std::int32_t answer =
        d.next(d.context, d.define, 0, &buffer, &length, &piece, &indicator, &code);
    if (answer != oci_continue) return fail(err, 24343, "ORA-24343: user defined callback error");
    if (buffer == nullptr || length == nullptr || *length == 0 || indicator == nullptr)
      return fail(err, 3130, "ORA-03130: the buffer for the next piece to be fetched is required");
    std::int16_t ind = null ? -1 : 0;
    std::memcpy(indicator, &ind, sizeof ind);
    if (code != nullptr) *code = null ? 1405 : 0;
    std::size_t n = null ? 0 : std::min<std::size_t>(*length, bytes.size() - at);
    // Anything within the buffer may be written; past it nothing may.
    std::memset(buffer, 0xEE, *length);
    if (n > 0) std::memcpy(buffer, bytes.data() + at, n);
    *length = static_cast<unsigned>(n);
    at += n;
    if (null) break;
  }
  return oci_success;
}

// Writes one row into the defines, as the client does on a fetch.
int deliver_row(handle* stmt, handle* err, const row& r) {
  int rc = oci_success;
  for (auto& [position, d] : stmt->defines) {
    if (position > r.size()) return fail(err, 1007, "ORA-01007: variable not in select list");
    const value& v = r[position - 1];
    if (d.in_pieces) {
      if (int piece_rc = deliver_pieces(err, d, v); piece_rc != oci_success) return piece_rc;
      continue;
    }
    if (d.code != nullptr) *d.code = 0;
    if (v.type == value::kind::null) {
      if (d.indicator == nullptr) return fail(err, 1405, "ORA-01405: fetched column value is NULL");
      *d.indicator = -1;
      if (d.code != nullptr) *d.code = 1405;
      continue;
    }
    if (d.indicator != nullptr) *d.indicator = 0;
    // Anything within the size the caller gave may be written; past it nothing may.
    std::memset(d.value, 0xEE, static_cast<std::size_t>(d.size));
    std::size_t written = 0;
    if (d.type == sqlt_int) {
      if (v.type != value::kind::integer) return fail(err, 1722, "ORA-01722: invalid number");
      if (d.size != 4 && d.size != 8) return fail(err, 932, "ORA-00932: inconsistent datatypes");
      if (d.size == 4 && (v.integer < INT32_MIN || v.integer > INT32_MAX))
        return fail(err, 1455, "ORA-01455: converting column overflows integer datatype");
      if (d.size == 8) {
        std::memcpy(d.value, &v.integer, 8);
      } else {
        auto n = static_cast<std::int32_t>(v.integer);
        std::memcpy(d.value, &n, 4);
      }
      written = static_cast<std::size_t>(d.size);
    } else if (d.type == sqlt_vcs || d.type == sqlt_lvb) {
      std::string bytes = v.type == value::kind::integer ? std::to_string(v.integer) : v.bytes;
      std::size_t prefix = d.type == sqlt_vcs ? 2 : 4;
      std::size_t room = d.size > static_cast<std::int32_t>(prefix) ? d.size - prefix : 0;
      std::size_t n = bytes.size() < room ? bytes.size() : room;
      if (bytes.size() > room) {
        if (d.indicator == nullptr)
          return fail(err, 1406, "ORA-01406: fetched column value was truncated");
        *d.indicator = bytes.size() > 32767 ? -2 : static_cast<std::int16_t>(bytes.size());
        if (d.code != nullptr) *d.code = 1406;
        fail(err, 24345, "ORA-24345: A Truncation or null fetch error occurred");
        rc = oci_success_with_info;
      }
      if (prefix == 2) {
        auto len = static_cast<std::uint16_t>(n);
        std::memcpy(d.value, &len, 2);
      } else {
        auto len = static_cast<std::uint32_t>(n);
        std::memcpy(d.value, &len, 4);
      }
      if (n > 0) std::memcpy(static_cast<char*>(d.value) + prefix, bytes.data(), n);
      written = n;
    } else {
      return fail(err, 932, "ORA-00932: inconsistent datatypes");
    }
    if (d.length != nullptr)
      *d.length = written > 65535 ? 65535 : static_cast<std::uint16_t>(written);
  }
  return rc;
}

// Waits for a break on the connection; one that never comes fails the call in the end, so
// that a program that does not break cannot hang its test.
int block_until_break(std::unique_lock<std::mutex>& lock, handle* svc, handle* err,
                      std::vector<const handle*> in_use) {
  unsigned before = svc->breaks;
  client& c = the_client();
  c.begin_waiting(std::move(in_use));
  bool broken = break_called().wait_for(lock, std::chrono::seconds(60),
                                        [&] { return svc->breaks != before; });
  c.end_waiting();
  if (!broken) return fail(err, 3113, "ORA-03113: end-of-file on communication channel");
  return fail(err, 1013, "ORA-01013: user requested cancel of current operation");
}

// A rule that names the password refuses every other, as the server does.
bool wrong_password(const rule& r, const handle& session) {
  // A rule without a password accepts any. Otherwise it holds the fnv1a hash, which is compared
  // with the hash of the caller's bytes as they are at this moment.
  if (!r.password) return false;
  if (session.password == nullptr) return true;
  return fnv1a(reinterpret_cast<const unsigned char*>(session.password), session.password_size) !=
         *r.password;
}

const std::vector<row>& rows_of(const handle* stmt) {
  static const std::vector<row> none;
  return stmt->answer != nullptr ? stmt->answer->rows : none;
}

// A round trip asks the server for `wanted` rows from the next one on; when fewer are left, the
// answer tells the end too.
void round_trip(handle* stmt, std::size_t wanted) {
  ++stmt->round_trips;
  std::size_t total = rows_of(stmt).size();
  std::size_t until = stmt->next_row + wanted;
  stmt->brought = until < total ? until : total;
  stmt->end_known = until > total;
}

// A fetch of `nrows` from what the client holds, or with a round trip when that is not enough.
void bring(handle* stmt, std::size_t nrows) {
  if (stmt->end_known || stmt->next_row + nrows <= stmt->brought) return;
  std::size_t prefetch = prefetch_of(stmt);
  round_trip(stmt, nrows > prefetch ? nrows : prefetch);
}

int next_row(handle* stmt, handle* err) {
  const std::vector<row>& rows = rows_of(stmt);
  if (stmt->next_row >= rows.size()) {
    if (stmt->answer != nullptr && stmt->answer->fails)
      return fail(err, stmt->answer->code, stmt->answer->text);
    fail(err, 1403, "ORA-01403: no data found");
    return oci_no_data;
  }
  stmt->row_count = stmt->next_row + 1;
  return deliver_row(stmt, err, rows[stmt->next_row++]);
}

// What the server answers of itself where no rule does: the database's character set, and a
// text bound and selected back, as the database would store it.
const rule* own_answer(handle* stmt, const std::string& kind, const std::string& charset) {
  stmt->own = rule{};
  value v{value::kind::bytes, 0, {}};
  if (kind == "SELECT VALUE FROM NLS_DATABASE_PARAMETERS WHERE PARAMETER='NLS_CHARACTERSET'")
    v.bytes = charset;
  else if (kind == "SELECT :B0 FROM DUAL" && stmt->binds.contains(1))
    v.bytes = through_charset(bound_text(stmt->binds[1]), charset);
  else
    return nullptr;
  stmt->own.rows.push_back({v});
  return &stmt->own;
}

// The stored names that a change comparing DOC_NAME=:bN meets, as the session compares: the
// bound name as the database keeps it, its letter case ignored while the client's linguistic
// comparison stands.
std::vector<std::string> names_met(const handle* stmt, const handle* svc, const rule& db,
                                   const std::string& kind) {
  std::vector<std::string> met;
  std::size_t at = kind.find("DOC_NAME=:B");
  if (at == std::string::npos) return met;
  std::size_t end = at + 11;
  while (end < kind.size() && std::isdigit(static_cast<unsigned char>(kind[end]))) ++end;
  std::string placeholder = "b" + kind.substr(at + 11, end - at - 11);
  for (std::size_t k = 0; k < stmt->names.size(); ++k) {
    if (stmt->names[k] != placeholder) continue;
    auto b = stmt->binds.find(static_cast<unsigned>(k + 1));
    if (b == stmt->binds.end()) return met;
    std::string name = through_charset(bound_text(b->second), db.charset);
    for (const std::string& stored : db.stored) {
      std::string kept = through_charset(stored, db.charset);
      if (kept == name || (db.linguistic && !svc->binary && same_ignoring_case(kept, name)))
        met.push_back(stored);
    }
    return met;
  }
  return met;
}

int refused_elsewhere(client& c, const std::string& line, void* errhp) {
  handle* err = c.find(errhp, htype_error);
  int rc = err != nullptr ? fail(err, 24303,
                                 "stand-in: a call is in progress on this session in "
                                 "another thread")
                          : oci_invalid_handle;
  c.write(line + " refused: a call is in progress on this session in another thread" + returns(rc));
  return rc;
}

// Keeps a null pointer, shown as a bare null, apart from a text of length zero, shown as a pair of
// quotes.
std::string text_of(const void* p, std::size_t n) {
  return p == nullptr ? "null" : quoted(std::string(static_cast<const char*>(p), n));
}

// Addresses differ from run to run, so the log says only whether one was given.
std::string pointer_given(const void* p) {
  return p == nullptr ? "null" : "set";
}

int transaction_end(const char* what, void* svchp, void* errhp, unsigned flags) {
  auto& c = the_client();
  std::string call = what;
  std::string line = (call == "commit" ? "OCITransCommit " : "OCITransRollback ") +
                     c.name_of(svchp) + " " + c.name_of(errhp) + " flags=" + std::to_string(flags);
  if (c.in_use_elsewhere({svchp, errhp})) return refused_elsewhere(c, line, errhp);
  handle* svc = c.find(svchp, htype_svcctx);
  handle* err = c.find(errhp, htype_error);
  int rc = oci_success;
  if (svc == nullptr || err == nullptr)
    rc = oci_invalid_handle;
  else if (svc->user == nullptr || !svc->user->begun)
    rc = fail(err, 1012, "ORA-01012: not logged on");
  else if (const rule* r = c.answer(call); r != nullptr && r->fails)
    rc = fail(err, r->code, r->text);
  else if (r != nullptr && r->informs)
    rc = inform(err, r->info_code, r->info_text);
  bool committed = svc != nullptr && rc >= oci_success && call == "commit" && svc->changed;
  if (svc != nullptr && rc >= oci_success) svc->read_only = svc->changed = false;
  c.write(line + returns(rc));
  if (committed) c.write("  commits the open changes");
  return rc;
}

}  // namespace
}  // namespace standin

using standin::handle;
using standin::the_client;

extern "C" {

// Not part of OCI: lets a test that loads the stand-in into its own process start over with the
// log and script that the environment names now. Handles left over are reported first.
void oci_standin_restart() {
  auto guard = standin::hold();
  // The destructor writes its report to the old log before the object goes. The next call then
  // builds a new client, which knows none of the earlier handles.
  standin::current_client().reset();
}

int OCIEnvNlsCreate(void** envp, unsigned mode, void* ctxp, void* (*)(void*, std::size_t),
                    void* (*)(void*, void*, std::size_t), void (*)(void*, void*),
                    std::size_t xtramem, void** usrmem, std::uint16_t charset,
                    std::uint16_t ncharset) {
  auto guard = standin::hold();
  auto& c = the_client();
  handle* env = c.make(standin::htype_env);
  env->mode = mode;
  *envp = env;
  int rc = standin::oci_success;
  if (const standin::rule* r = c.answer("env"); r != nullptr && r->fails)
    rc = standin::fail(env, r->code, r->text);
  c.write("OCIEnvNlsCreate mode=" + std::to_string(mode) + " ctx=" + standin::pointer_given(ctxp) +
          " xtramem=" + std::to_string(xtramem) + " usrmem=" + standin::pointer_given(usrmem) +
          " charset=" + std::to_string(charset) + " ncharset=" + std::to_string(ncharset) +
          standin::returns(rc) + " -> " + env->name);
  return rc;
}

#ifndef OCI_STANDIN_WITHOUT_CLIENT_VERSION
void OCIClientVersion(int* major, int* minor, int* update, int* patch, int* port_update) {
  auto guard = standin::hold();
  *major = 19;
  *minor = 3;
  *update = 0;
  *patch = 0;
  *port_update = 0;
  the_client().write("OCIClientVersion");
}
#endif

int OCIHandleAlloc(const void* parent, void** hndlpp, unsigned type, std::size_t xtramem,
                   void** usrmem) {
  auto guard = standin::hold();
  auto& c = the_client();
  std::string line = "OCIHandleAlloc " + c.name_of(parent) + " type=" + std::to_string(type) +
                     " xtramem=" + std::to_string(xtramem) +
                     " usrmem=" + standin::pointer_given(usrmem);
  bool known = type == standin::htype_error || type == standin::htype_svcctx ||
               type == standin::htype_server || type == standin::htype_session;
  if (c.find(parent, standin::htype_env) == nullptr || !known) {
    c.write(line + standin::returns(standin::oci_invalid_handle));
    return standin::oci_invalid_handle;
  }
  handle* h = c.make(type);
  h->env = c.find(parent, standin::htype_env);
  h->parent = h->env;
  *hndlpp = h;
  c.write(line + standin::returns(standin::oci_success) + " -> " + h->name);
  return standin::oci_success;
}

int OCIHandleFree(void* hndlp, unsigned type) {
  auto guard = standin::hold();
  auto& c = the_client();
  std::string line = "OCIHandleFree " + c.name_of(hndlp) + " type=" + std::to_string(type);
  handle* h = c.find(hndlp, type);
  if (h == nullptr) {
    c.write(line + standin::returns(standin::oci_invalid_handle));
    return standin::oci_invalid_handle;
  }
  // A real client frees the children with it, and frees a handle under the call of another
  // thread: what comes of it is undefined, so the process ends here.
  std::string fault;
  if (c.in_use_elsewhere({hndlp}) || c.inside_a_call(h))
    fault = "another thread is inside a call on it";
  for (const std::string& child : c.live_children(h))
    fault += (fault.empty() ? "its child " : ", its child ") + child + " lives";
  if (!fault.empty()) {
    c.write(line + " refused: " + fault);
    std::fprintf(stderr, "oci stand-in: %s freed while %s\n", h->name.c_str(), fault.c_str());
    std::abort();
  }
  if (type == standin::htype_env) line += " others_live=" + std::to_string(c.live_others(h));
  c.drop(h);
  c.write(line + standin::returns(standin::oci_success));
  return standin::oci_success;
}

// Reads the last error of an error handle or an environment, without clearing it.
int OCIErrorGet(void* hndlp, unsigned recordno, unsigned char* sqlstate, std::int32_t* errcodep,
                unsigned char* bufp, unsigned bufsiz, unsigned type) {
  auto guard = standin::hold();
  auto& c = the_client();
  std::string line = "OCIErrorGet " + c.name_of(hndlp) + " record=" + std::to_string(recordno) +
                     " sqlstate=" + standin::pointer_given(sqlstate) +
                     " bufsiz=" + std::to_string(bufsiz) + " type=" + std::to_string(type);
  handle* h = c.find(hndlp, type);
  if (h == nullptr || (type != standin::htype_error && type != standin::htype_env)) {
    c.write(line + standin::returns(standin::oci_invalid_handle));
    return standin::oci_invalid_handle;
  }
  // A handle holds one record at most, so asking for record 2 gives oci_no_data, which ends a
  // caller's loop over the records. A zero buffer size must be caught here, because bufsiz - 1
  // would wrap round below.
  if (recordno != 1 || h->error_code == 0 || bufsiz == 0) {
    c.write(line + standin::returns(standin::oci_no_data));
    return standin::oci_no_data;
  }
  *errcodep = h->error_code;
  // One byte is kept for the terminator: a text of 30 bytes in a buffer of 16 is cut to 15.
  std::size_t n = h->error_text.size() < bufsiz - 1 ? h->error_text.size() : bufsiz - 1;
  std::memcpy(bufp, h->error_text.data(), n);
  bufp[n] = 0;
  c.write(line + standin::returns(standin::oci_success));
  return standin::oci_success;
}

int OCIServerAttach(void* srvhp, void* errhp, const unsigned char* dblink, std::int32_t len,
                    unsigned mode) {
  auto guard = standin::hold();
  auto& c = the_client();
  std::string link = dblink == nullptr ? ""
                                       : std::string(reinterpret_cast<const char*>(dblink),
                                                     static_cast<std::size_t>(len));
  std::string line = "OCIServerAttach " + c.name_of(srvhp) + " " + c.name_of(errhp) +
                     " dblink=" + standin::text_of(dblink, static_cast<std::size_t>(len)) +
                     " len=" + std::to_string(len) + " mode=" + std::to_string(mode);
  handle* srv = c.find(srvhp, standin::htype_server);
  handle* err = c.find(errhp, standin::htype_error);
  int rc = standin::oci_success;
  bool usable = srv != nullptr && err != nullptr && !srv->attached;
  const standin::rule* r = usable ? c.answer("attach " + link) : nullptr;
  if (!usable) {
    rc = standin::oci_invalid_handle;
  } else if (r != nullptr && r->blocks) {
    c.write(line + " blocks");
    rc = standin::block_until_break(guard, srv, err, {srv, err});
  } else if (r != nullptr && r->fails) {
    rc = standin::fail(err, r->code, r->text);
  } else {
    srv->attached = true;
  }
  c.write(line + standin::returns(rc));
  return rc;
}

// Needs an attached server. The handle stays live and may be attached again.
int OCIServerDetach(void* srvhp, void* errhp, unsigned mode) {
  auto guard = standin::hold();
  auto& c = the_client();
  std::string line = "OCIServerDetach " + c.name_of(srvhp) + " " + c.name_of(errhp) +
                     " mode=" + std::to_string(mode);
  handle* srv = c.find(srvhp, standin::htype_server);
  int rc = standin::oci_success;
  if (srv == nullptr || c.find(errhp, standin::htype_error) == nullptr || !srv->attached)
    rc = standin::oci_invalid_handle;
  else
    srv->attached = false;
  c.write(line + standin::returns(rc));
  return rc;
}

int OCIAttrSet(void* target, unsigned target_type, void* value, unsigned size, unsigned attr,
               void* errhp) {
  auto guard = standin::hold();
  auto& c = the_client();
  std::string line = "OCIAttrSet " + c.name_of(target) + " type=" + std::to_string(target_type);
  if (c.in_use_elsewhere({target, errhp})) return standin::refused_elsewhere(c, line, errhp);
  handle* t = c.find(target, target_type);
  int rc = standin::oci_success;
  if (t == nullptr || c.find(errhp, standin::htype_error) == nullptr) {
    rc = standin::oci_invalid_handle;
  } else if (target_type == standin::htype_stmt && attr == standin::attr_prefetch_rows &&
             size == 4 && value != nullptr) {
    std::memcpy(&t->prefetch, value, 4);
  } else if (target_type == standin::htype_svcctx && attr == standin::attr_server) {
    t->server = c.find(value, standin::htype_server);
    if (t->server == nullptr) rc = standin::oci_invalid_handle;
  } else if (target_type == standin::htype_svcctx && attr == standin::attr_session) {
    t->user = c.find(value, standin::htype_session);
    if (t->user == nullptr) rc = standin::oci_invalid_handle;
  } else if (target_type == standin::htype_session && attr == standin::attr_username) {
    t->username = std::string(static_cast<const char*>(value), size);
  } else if (target_type == standin::htype_session && attr == standin::attr_password) {
    if (value != nullptr) standin::read_all(value, static_cast<std::int32_t>(size));
    t->password = value != nullptr ? static_cast<const char*>(value) : "";
    t->password_size = value != nullptr ? size : 0;
  } else {
    rc = standin::fail(c.find(errhp, standin::htype_error), 24315,
                       "ORA-24315: illegal attribute type");
  }
  bool handle_value = attr == standin::attr_server || attr == standin::attr_session;
  unsigned number = 0;
  if (attr == standin::attr_prefetch_rows && value != nullptr && size == 4)
    std::memcpy(&number, value, 4);
  // A log is no place for a password, not even a test's.
  std::string shown = handle_value                          ? c.name_of(value)
                      : attr == standin::attr_password      ? std::string("<password>")
                      : attr == standin::attr_prefetch_rows ? std::to_string(number)
                                                            : standin::text_of(value, size);
  line += " attr=" + std::to_string(attr) + " value=" + shown + " size=" + std::to_string(size) +
          " " + c.name_of(errhp);
  c.write(line + standin::returns(rc));
  return rc;
}

int OCIAttrGet(const void* target, unsigned target_type, void* value, unsigned* size, unsigned attr,
               void* errhp) {
  auto guard = standin::hold();
  auto& c = the_client();
  std::string line = "OCIAttrGet " + c.name_of(target) + " type=" + std::to_string(target_type) +
                     " attr=" + std::to_string(attr) + " " + c.name_of(errhp);
  if (c.in_use_elsewhere({target, errhp})) return standin::refused_elsewhere(c, line, errhp);
  handle* t = c.find(target, target_type);
  handle* err = c.find(errhp, standin::htype_error);
  int rc = standin::oci_success;
  if (t == nullptr || err == nullptr || value == nullptr) {
    rc = standin::oci_invalid_handle;
  } else if (target_type != standin::htype_stmt ||
             (attr != standin::attr_row_count && attr != standin::attr_ub8_row_count)) {
    rc = standin::fail(err, 24315, "ORA-24315: illegal attribute type");
  } else if (const standin::rule* r = c.answer("attr " + std::to_string(attr));
             r != nullptr && r->fails) {
    rc = standin::fail(err, r->code, r->text);
  } else if (attr == standin::attr_ub8_row_count) {
    std::memcpy(value, &t->row_count, 8);
    if (size != nullptr) *size = 8;
    line += " value=" + std::to_string(t->row_count);
  } else {
    auto n = static_cast<std::uint32_t>(t->row_count);
    std::memcpy(value, &n, 4);
    if (size != nullptr) *size = 4;
    line += " value=" + std::to_string(n);
  }
  c.write(line + standin::returns(rc));
  return rc;
}

int OCISessionBegin(void* svchp, void* errhp, void* usrhp, unsigned credt, unsigned mode) {
  auto guard = standin::hold();
  auto& c = the_client();
  std::string line = "OCISessionBegin " + c.name_of(svchp) + " " + c.name_of(errhp) + " " +
                     c.name_of(usrhp) + " cred=" + std::to_string(credt) +
                     " mode=" + std::to_string(mode);
  handle* svc = c.find(svchp, standin::htype_svcctx);
  handle* err = c.find(errhp, standin::htype_error);
  handle* ses = c.find(usrhp, standin::htype_session);
  int rc = standin::oci_success;
  if (svc == nullptr || err == nullptr || ses == nullptr || ses->begun) {
    rc = standin::oci_invalid_handle;
  } else if (svc->server == nullptr || !svc->server->attached) {
    rc = standin::fail(err, 3114, "ORA-03114: not connected to ORACLE");
  } else if (credt == standin::cred_rdbms && !ses->username) {
    rc = standin::fail(err, 1004, "ORA-01004: default username feature not supported");
  } else if (credt == standin::cred_rdbms && ses->password == nullptr) {
    rc = standin::fail(err, 1005, "ORA-01005: null password given; logon denied");
  } else if (credt != standin::cred_rdbms && credt != standin::cred_ext) {
    rc = standin::fail(err, 1017, "ORA-01017: invalid credential type");
  } else if (const standin::rule* r =
                 c.answer("logon " + (credt == standin::cred_ext ? "/" : *ses->username));
             r != nullptr && (r->fails || standin::wrong_password(*r, *ses))) {
    rc = r->fails ? standin::fail(err, r->code, r->text)
                  : standin::fail(err, 1017, "ORA-01017: invalid username/password; logon denied");
  } else {
    ses->begun = true;
    svc->user = ses;
    // ORA-28002: the password will expire; the logon stands.
    if (r != nullptr && r->informs) rc = standin::inform(err, r->info_code, r->info_text);
  }
  c.write(line + standin::returns(rc));
  return rc;
}

int OCISessionEnd(void* svchp, void* errhp, void* usrhp, unsigned mode) {
  auto guard = standin::hold();
  auto& c = the_client();
  std::string line = "OCISessionEnd " + c.name_of(svchp) + " " + c.name_of(errhp) + " " +
                     c.name_of(usrhp) + " mode=" + std::to_string(mode);
  if (c.in_use_elsewhere({svchp, errhp, usrhp})) return standin::refused_elsewhere(c, line, errhp);
  handle* ses = c.find(usrhp, standin::htype_session);
  int rc = standin::oci_success;
  handle* svc = c.find(svchp, standin::htype_svcctx);
  if (svc == nullptr || c.find(errhp, standin::htype_error) == nullptr || ses == nullptr ||
      !ses->begun)
    rc = standin::oci_invalid_handle;
  else
    ses->begun = false;
  c.write(line + standin::returns(rc));
  // Ending a session commits what is open in it, as a real client does.
  if (rc == standin::oci_success && svc->changed) {
    c.write("  commits the open changes");
    svc->changed = false;
  }
  if (svc != nullptr) svc->read_only = false;
  return rc;
}

#ifndef OCI_STANDIN_WITHOUT_PREPARE2
int OCIStmtPrepare2(void* svchp, void** stmthp, void* errhp, const unsigned char* text,
                    unsigned len, const unsigned char* key, unsigned keylen, unsigned language,
                    unsigned mode) {
  auto guard = standin::hold();
  auto& c = the_client();
  std::string sql(reinterpret_cast<const char*>(text), len);
  std::string line = "OCIStmtPrepare2 " + c.name_of(svchp) + " " + c.name_of(errhp) +
                     " sql=" + standin::quoted(sql) + " key=" + standin::text_of(key, keylen) +
                     " language=" + std::to_string(language) + " mode=" + std::to_string(mode);
  if (c.in_use_elsewhere({svchp, errhp})) return standin::refused_elsewhere(c, line, errhp);
  handle* svc = c.find(svchp, standin::htype_svcctx);
  handle* err = c.find(errhp, standin::htype_error);
  if (svc == nullptr || err == nullptr) {
    c.write(line + standin::returns(standin::oci_invalid_handle));
    return standin::oci_invalid_handle;
  }
  handle* stmt = c.make(standin::htype_stmt);
  const standin::rule* r = c.answer("prepare " + sql);
  if (r != nullptr && r->fails && !standin::client_reason(r->code)) {
    stmt->parse_error = {r->code, r->text};
    r = nullptr;
  }
  if (r != nullptr && r->fails) {
    // What a client may leave behind: no statement, whatever the pointer says.
    stmt->dead = true;
    *stmthp = stmt;
    int rc = standin::fail(err, r->code, r->text);
    c.write(line + standin::returns(rc) + " -> " + stmt->name);
    return rc;
  }
  stmt->svc = svc;
  stmt->parent = svc;
  stmt->sql = sql;
  stmt->names = standin::placeholder_names(sql);
  stmt->placeholders = static_cast<unsigned>(stmt->names.size());
  std::size_t first = sql.find_first_not_of(" \t\n");
  stmt->select = first != std::string::npos &&
                 (sql.compare(first, 6, "select") == 0 || sql.compare(first, 6, "SELECT") == 0);
  *stmthp = stmt;
  c.write(line + standin::returns(standin::oci_success) + " -> " + stmt->name);
  return standin::oci_success;
}
#endif

int OCIStmtRelease(void* stmthp, void* errhp, const unsigned char* key, unsigned keylen,
                   unsigned mode) {
  auto guard = standin::hold();
  auto& c = the_client();
  std::string line = "OCIStmtRelease " + c.name_of(stmthp) + " " + c.name_of(errhp) +
                     " key=" + standin::text_of(key, keylen) + " mode=" + std::to_string(mode);
  if (c.in_use_elsewhere({stmthp, errhp})) return standin::refused_elsewhere(c, line, errhp);
  handle* stmt = c.find(stmthp, standin::htype_stmt);
  if (stmt == nullptr) {
    c.write(line + standin::returns(standin::oci_invalid_handle));
    return standin::oci_invalid_handle;
  }
  std::string trips = "round trips " + stmt->name + " = " + std::to_string(stmt->round_trips);
  c.drop(stmt);
  c.write(line + standin::returns(standin::oci_success));
  c.write(trips);
  return standin::oci_success;
}

int OCIBindByPos(void* stmtp, void** bindpp, void* errhp, unsigned position, void* valuep,
                 std::int32_t value_sz, std::uint16_t dty, void* indp, std::uint16_t* alenp,
                 std::uint16_t* rcodep, unsigned maxarr_len, unsigned* curelep, unsigned mode) {
  auto guard = standin::hold();
  auto& c = the_client();
  std::string line = "OCIBindByPos " + c.name_of(stmtp) + " " + c.name_of(errhp) +
                     " pos=" + std::to_string(position) + " value_sz=" + std::to_string(value_sz) +
                     " dty=" + std::to_string(dty) + " ind=" + standin::pointer_given(indp) +
                     " alen=" + standin::pointer_given(alenp) +
                     " rcode=" + standin::pointer_given(rcodep) +
                     " maxarr_len=" + std::to_string(maxarr_len) +
                     " curele=" + standin::pointer_given(curelep) + " mode=" + std::to_string(mode);
  if (c.in_use_elsewhere({stmtp, errhp})) return standin::refused_elsewhere(c, line, errhp);
  handle* stmt = c.find(stmtp, standin::htype_stmt);
  handle* err = c.find(errhp, standin::htype_error);
  int rc = standin::oci_success;
  if (stmt == nullptr || err == nullptr || valuep == nullptr) {
    rc = standin::oci_invalid_handle;
  } else if (position < 1 || position > stmt->placeholders || standin::names_repeat(stmt->names)) {
    // Clients count the positions of repeated names differently: none is to be trusted.
    rc = standin::fail(err, 1036, "ORA-01036: illegal variable name/number");
  } else {
    stmt->binds[position] = {valuep, value_sz, dty};
    // A handle of an earlier bind of this statement is used again, as the client does.
    if (!standin::is_child(stmt, *bindpp, standin::htype_bind)) {
      handle* b = c.make(standin::htype_bind);
      stmt->children.push_back(b);
      *bindpp = b;
    }
  }
  c.write(line + standin::returns(rc));
  return rc;
}

int OCIBindByName(void* stmtp, void** bindpp, void* errhp, const unsigned char* placeholder,
                  std::int32_t placeh_len, void* valuep, std::int32_t value_sz, std::uint16_t dty,
                  void* indp, std::uint16_t* alenp, std::uint16_t* rcodep, unsigned maxarr_len,
                  unsigned* curelep, unsigned mode) {
  auto guard = standin::hold();
  auto& c = the_client();
  std::string name = placeholder == nullptr || placeh_len < 0
                         ? std::string()
                         : std::string(reinterpret_cast<const char*>(placeholder),
                                       static_cast<std::size_t>(placeh_len));
  std::string line =
      "OCIBindByName " + c.name_of(stmtp) + " " + c.name_of(errhp) + " name=" + name +
      " value_sz=" + std::to_string(value_sz) + " dty=" + std::to_string(dty) +
      " ind=" + standin::pointer_given(indp) + " alen=" + standin::pointer_given(alenp) +
      " rcode=" + standin::pointer_given(rcodep) + " maxarr_len=" + std::to_string(maxarr_len) +
      " curele=" + standin::pointer_given(curelep) + " mode=" + std::to_string(mode);
  if (c.in_use_elsewhere({stmtp, errhp})) return standin::refused_elsewhere(c, line, errhp);
  handle* stmt = c.find(stmtp, standin::htype_stmt);
  handle* err = c.find(errhp, standin::htype_error);
  int rc = standin::oci_success;
  std::string wanted = standin::lower(name.starts_with(":") ? name.substr(1) : name);
  bool found = false;
  const bool in_pieces = mode == standin::data_at_exec;
  if (stmt == nullptr || err == nullptr || (valuep == nullptr && !in_pieces)) {
    rc = standin::oci_invalid_handle;
  } else if (mode != 0 && !in_pieces) {
    rc = standin::fail(err, 1036, "ORA-01036: illegal variable name/number");
  } else if (in_pieces && (valuep != nullptr || dty != standin::sqlt_lbi || indp != nullptr ||
                           alenp != nullptr || rcodep != nullptr)) {
    // What the program would hand over itself goes through its callback instead.
    rc = standin::fail(err, 1460, "ORA-01460: unimplemented or unreasonable conversion");
  } else {
    if (!standin::is_child(stmt, *bindpp, standin::htype_bind)) {
      handle* b = c.make(standin::htype_bind);
      stmt->children.push_back(b);
      *bindpp = b;
    }
    // Every occurrence of the name takes the value.
    for (std::size_t k = 0; k < stmt->names.size(); ++k) {
      if (stmt->names[k] != wanted) continue;
      standin::bound b{valuep, value_sz, dty};
      b.in_pieces = in_pieces;
      b.bind = static_cast<handle*>(*bindpp);
      stmt->binds[static_cast<unsigned>(k + 1)] = b;
      found = true;
    }
    if (!found) rc = standin::fail(err, 1036, "ORA-01036: illegal variable name/number");
  }
  c.write(line + standin::returns(rc));
  return rc;
}

int OCIDefineByPos(void* stmtp, void** defnpp, void* errhp, unsigned position, void* valuep,
                   std::int32_t value_sz, std::uint16_t dty, void* indp, std::uint16_t* rlenp,
                   std::uint16_t* rcodep, unsigned mode) {
  auto guard = standin::hold();
  auto& c = the_client();
  std::string line = "OCIDefineByPos " + c.name_of(stmtp) + " " + c.name_of(errhp) +
                     " pos=" + std::to_string(position) + " value_sz=" + std::to_string(value_sz) +
                     " dty=" + std::to_string(dty) + " ind=" + standin::pointer_given(indp) +
                     " rlen=" + standin::pointer_given(rlenp) +
                     " rcode=" + standin::pointer_given(rcodep) + " mode=" + std::to_string(mode);
  if (c.in_use_elsewhere({stmtp, errhp})) return standin::refused_elsewhere(c, line, errhp);
  handle* stmt = c.find(stmtp, standin::htype_stmt);
  handle* err = c.find(errhp, standin::htype_error);
  int rc = standin::oci_success;
  const bool in_pieces = mode == standin::dynamic_fetch;
  if (stmt == nullptr || err == nullptr || (valuep == nullptr && !in_pieces)) {
    rc = standin::oci_invalid_handle;
  } else if (position < 1 || !stmt->select) {
    rc = standin::fail(err, 1007, "ORA-01007: variable not in select list");
  } else if ((mode != 0 && !in_pieces) ||
             (in_pieces && (valuep != nullptr || dty != standin::sqlt_lbi || indp != nullptr ||
                            rlenp != nullptr || rcodep != nullptr))) {
    rc = standin::fail(err, 932, "ORA-00932: inconsistent datatypes");
  } else {
    if (!standin::is_child(stmt, *defnpp, standin::htype_define)) {
      handle* d = c.make(standin::htype_define);
      stmt->children.push_back(d);
      *defnpp = d;
    }
    standin::defined d{valuep, value_sz, dty, static_cast<std::int16_t*>(indp), rlenp, rcodep};
    d.in_pieces = in_pieces;
    d.define = static_cast<handle*>(*defnpp);
    stmt->defines[position] = d;
  }
  c.write(line + standin::returns(rc));
  return rc;
}

int OCIBindDynamic(void* bindp, void* errhp, void* ictxp, standin::in_bind_callback icbfp,
                   void* octxp, standin::out_bind_callback ocbfp) {
  auto guard = standin::hold();
  auto& c = the_client();
  std::string line = "OCIBindDynamic " + c.name_of(bindp) + " " + c.name_of(errhp) +
                     " ictx=" + standin::pointer_given(ictxp) +
                     " icb=" + standin::pointer_given(reinterpret_cast<void*>(icbfp)) +
                     " octx=" + standin::pointer_given(octxp) +
                     " ocb=" + standin::pointer_given(reinterpret_cast<void*>(ocbfp));
  handle* bind = c.find(bindp, standin::htype_bind);
  handle* err = c.find(errhp, standin::htype_error);
  int rc = standin::oci_success;
  bool found = false;
  if (bind == nullptr || err == nullptr || icbfp == nullptr) {
    rc = standin::oci_invalid_handle;
  } else {
    for (handle* stmt : c.statements())
      for (auto& [position, b] : stmt->binds)
        if (b.bind == bind && b.in_pieces) {
          b.context = ictxp;
          b.next = icbfp;
          found = true;
        }
    if (!found) rc = standin::fail(err, 1036, "ORA-01036: illegal variable name/number");
  }
  c.write(line + standin::returns(rc));
  return rc;
}

int OCIDefineDynamic(void* defnp, void* errhp, void* octxp, standin::define_callback ocbfp) {
  auto guard = standin::hold();
  auto& c = the_client();
  std::string line = "OCIDefineDynamic " + c.name_of(defnp) + " " + c.name_of(errhp) +
                     " octx=" + standin::pointer_given(octxp) +
                     " ocb=" + standin::pointer_given(reinterpret_cast<void*>(ocbfp));
  handle* define = c.find(defnp, standin::htype_define);
  handle* err = c.find(errhp, standin::htype_error);
  int rc = standin::oci_success;
  bool found = false;
  if (define == nullptr || err == nullptr || ocbfp == nullptr) {
    rc = standin::oci_invalid_handle;
  } else {
    for (handle* stmt : c.statements())
      for (auto& [position, d] : stmt->defines)
        if (d.define == define && d.in_pieces) {
          d.context = octxp;
          d.next = ocbfp;
          found = true;
        }
    if (!found) rc = standin::fail(err, 1007, "ORA-01007: variable not in select list");
  }
  c.write(line + standin::returns(rc));
  return rc;
}

int OCIStmtExecute(void* svchp, void* stmtp, void* errhp, unsigned iters, unsigned rowoff,
                   const void* snap_in, void* snap_out, unsigned mode) {
  auto lock = standin::hold();
  auto& c = the_client();
  std::string line =
      "OCIStmtExecute " + c.name_of(svchp) + " " + c.name_of(stmtp) + " " + c.name_of(errhp) +
      " iters=" + std::to_string(iters) + " rowoff=" + std::to_string(rowoff) +
      " snap_in=" + standin::pointer_given(snap_in) +
      " snap_out=" + standin::pointer_given(snap_out) + " mode=" + std::to_string(mode);
  if (c.in_use_elsewhere({svchp, stmtp, errhp})) return standin::refused_elsewhere(c, line, errhp);
  handle* svc = c.find(svchp, standin::htype_svcctx);
  handle* stmt = c.find(stmtp, standin::htype_stmt);
  handle* err = c.find(errhp, standin::htype_error);
  std::vector<std::string> values;
  int rc = standin::oci_success;
  std::string kind = stmt != nullptr ? standin::statement_kind(stmt->sql) : "";
  bool set_read_only = kind == "SET TRANSACTION READ ONLY";
  // A session's settings are no change and open no transaction.
  bool alters_session = kind.starts_with("ALTER SESSION ");
  bool change = !stmt || (!stmt->select && !set_read_only && !alters_session);
  if (svc == nullptr || stmt == nullptr || err == nullptr) {
    rc = standin::oci_invalid_handle;
  } else if (svc->user == nullptr || !svc->user->begun) {
    rc = standin::fail(err, 1012, "ORA-01012: not logged on");
  } else if (set_read_only && (svc->read_only || svc->changed)) {
    rc = standin::fail(err, 1453,
                       "ORA-01453: SET TRANSACTION must be first statement of "
                       "transaction");
  } else if (change && svc->read_only) {
    rc = standin::fail(err, 1456,
                       "ORA-01456: may not perform insert/delete/update operation "
                       "inside a READ ONLY transaction");
  } else {
    bool long_seen = false;
    for (unsigned p = 1; p <= stmt->placeholders && rc == standin::oci_success; ++p) {
      auto b = stmt->binds.find(p);
      std::optional<std::string> v;
      std::string refused;
      if (b == stmt->binds.end()) {
        rc = standin::fail(err, 1008, "ORA-01008: not all variables bound");
      } else if (long_seen) {
        // A LONG value stands after every other bind.
        rc = standin::fail(err, 24816,
                           "ORA-24816: Expanded non LONG bind data supplied after actual LONG or "
                           "LOB column");
      } else if (b->second.in_pieces) {
        long_seen = true;
        if (!(v = standin::pieces_bound(b->second, refused)))
          rc = standin::fail(err, 24343, "ORA-24343: user defined callback error: " + refused);
      } else if (!(v = standin::bound_value(b->second))) {
        rc = standin::fail(err, 1460, "ORA-01460: unimplemented or unreasonable conversion");
      }
      if (v) values.push_back("  bind " + std::to_string(p) + " " + *v);
    }
    const standin::rule* db = c.answer("database");
    const std::string charset = db != nullptr ? db->charset : "AL32UTF8";
    if (rc == standin::oci_success) {
      stmt->answer = c.answer("sql " + stmt->sql);
      if (stmt->answer == nullptr && stmt->select)
        stmt->answer = standin::own_answer(stmt, kind, charset);
      stmt->next_row = 0;
      stmt->brought = 0;
      stmt->end_known = false;
      stmt->row_count = 0;
      stmt->executed = stmt->select;
      // The execute is a round trip, which brings a query's first rows.
      if (stmt->select)
        standin::round_trip(stmt, iters + standin::prefetch_of(stmt));
      else
        ++stmt->round_trips;
      if (stmt->parse_error) {
        rc = standin::fail(err, stmt->parse_error->first, stmt->parse_error->second);
        stmt->executed = false;
      } else if (stmt->answer != nullptr && stmt->answer->fails && stmt->answer->rows.empty())
        rc = standin::fail(err, stmt->answer->code, stmt->answer->text);
      else if (stmt->answer != nullptr && stmt->answer->no_data)
        rc = standin::oci_no_data;
      else if (stmt->answer != nullptr && stmt->answer->blocks) {
        c.write(line + " blocks");
        rc = standin::block_until_break(lock, svc, err, {svc, stmt, err});
      } else if (!stmt->select && iters == 0)
        rc = standin::fail(err, 24333, "ORA-24333: zero iteration count");
      else if (stmt->select && iters > 0)
        rc = standin::next_row(stmt, err);
      if (rc == standin::oci_success && stmt->answer != nullptr && stmt->answer->informs)
        rc = standin::inform(err, stmt->answer->info_code, stmt->answer->info_text);
      bool done = rc == standin::oci_success || rc == standin::oci_success_with_info;
      if (done && set_read_only) svc->read_only = true;
      if (done && kind == "ALTER SESSION SET NLS_COMP=BINARY NLS_SORT=BINARY") svc->binary = true;
      if (done && change) {
        svc->changed = true;
        const standin::rule* r = stmt->answer;
        stmt->row_count = r != nullptr && r->count ? *r->count : kind.starts_with("INSERT") ? 1 : 0;
        if (db != nullptr && !db->stored.empty()) {
          std::vector<std::string> met = standin::names_met(stmt, svc, *db, kind);
          for (const std::string& name : met)
            values.push_back("  matches " + standin::quoted(name));
          if (kind.starts_with("DELETE FROM EUL4_DOCUMENTS") && (r == nullptr || !r->count))
            stmt->row_count = met.size();
        }
      }
    }
  }
  c.write(line + standin::returns(rc));
  for (const std::string& v : values) c.write(v);
  return rc;
}

int OCIStmtFetch2(void* stmtp, void* errhp, unsigned nrows, std::uint16_t orientation,
                  std::int32_t offset, unsigned mode) {
  auto guard = standin::hold();
  auto& c = the_client();
  std::string line = "OCIStmtFetch2 " + c.name_of(stmtp) + " " + c.name_of(errhp) +
                     " nrows=" + std::to_string(nrows) +
                     " orientation=" + std::to_string(orientation) +
                     " offset=" + std::to_string(offset) + " mode=" + std::to_string(mode);
  if (c.in_use_elsewhere({stmtp, errhp})) return standin::refused_elsewhere(c, line, errhp);
  handle* stmt = c.find(stmtp, standin::htype_stmt);
  handle* err = c.find(errhp, standin::htype_error);
  int rc = standin::oci_success;
  if (stmt == nullptr || err == nullptr) {
    rc = standin::oci_invalid_handle;
  } else if (nrows != 1 || !stmt->executed) {
    rc = standin::fail(err, 24374, "ORA-24374: define not done before fetch or execute and fetch");
  } else {
    standin::bring(stmt, nrows);
    rc = standin::next_row(stmt, err);
  }
  c.write(line + standin::returns(rc));
  return rc;
}

int OCIBreak(void* hndlp, void* errhp) {
  auto guard = standin::hold();
  auto& c = the_client();
  std::string line = "OCIBreak " + c.name_of(hndlp) + " " + c.name_of(errhp);
  handle* target = c.find(hndlp, standin::htype_svcctx);
  if (target == nullptr) target = c.find(hndlp, standin::htype_server);
  handle* err = c.find(errhp, standin::htype_error);
  int rc = standin::oci_success;
  if (target == nullptr || err == nullptr) {
    rc = standin::oci_invalid_handle;
  } else if (target->env == nullptr || (target->env->mode & standin::oci_threaded) == 0) {
    // Without OCI_THREADED the client takes no mutex: a break from another thread is undefined.
    rc = standin::fail(err, 24302, "stand-in: OCIBreak on an environment not created threaded");
    line += " refused: the environment is not threaded";
  } else if (c.error_in_use(err)) {
    rc = standin::fail(err, 24302,
                       "stand-in: OCIBreak with the error handle of the call in "
                       "progress");
    line += " refused: the error handle is the broken call's";
  } else {
    ++target->breaks;
    standin::break_called().notify_all();
    // A client whose network is gone: the broken call ends, and the break itself hangs.
    if (const standin::rule* r = c.answer("break"); r != nullptr && r->blocks) {
      c.write(line + " hangs");
      // Still inside the call: nothing it was given may be freed meanwhile.
      c.begin_breaking({target, err});
      guard.unlock();
      std::this_thread::sleep_for(std::chrono::seconds(30));
      guard.lock();
      c.end_breaking();
      return rc;
    }
  }
  c.write(line + standin::returns(rc));
  return rc;
}

int OCIReset(void* hndlp, void* errhp) {
  auto guard = standin::hold();
  auto& c = the_client();
  std::string line = "OCIReset " + c.name_of(hndlp) + " " + c.name_of(errhp);
  handle* err = c.find(errhp, standin::htype_error);
  int rc = standin::oci_invalid_handle;
  // Every session here blocks: OCIReset belongs to non-blocking mode.
  if (c.find(hndlp, standin::htype_svcctx) != nullptr && err != nullptr) {
    rc = standin::fail(err, 24300, "stand-in: OCIReset on a blocking session");
    line += " refused: the session blocks";
  }
  c.write(line + standin::returns(rc));
  return rc;
}

int OCITransCommit(void* svchp, void* errhp, unsigned flags) {
  // Taken here because transaction_end expects the lock to be held and cannot take it a second
  // time.
  auto guard = standin::hold();
  return standin::transaction_end("commit", svchp, errhp, flags);
}

int OCITransRollback(void* svchp, void* errhp, unsigned flags) {
  auto guard = standin::hold();
  return standin::transaction_end("rollback", svchp, errhp, flags);
}

}  // extern "C"
