#include "cli/run_secrets.h"

#include <span>
#include <string_view>

#include "db/connect_text.h"

namespace eulcp {

void run_secrets::hide_command_line(int argc, char** argv, std::vector<std::string>& args) {
  if (args.empty()) return;
  std::vector<std::string_view> words(args.begin() + 1, args.end());
  for (const argument_part& part : password_parts(words))
    platform::hide_in_command_line(argc, argv, static_cast<int>(part.argument + 1), part.from,
                                   part.count);
  for (std::string& arg : args) platform::wipe(arg);
}

void run_secrets::expect_logons(run_options& options, bool target_logs_on) {
  waiting_.clear();
  if (options.fromuser) waiting_.push_back(&*options.fromuser);
  if (options.touser && target_logs_on)
    waiting_.push_back(&*options.touser);
  else if (options.touser)
    wipe_password(*options.touser);  // its EUL still counts among those a dump may not overwrite
  if (waiting_.empty()) refusal_.end();
}

session_opener run_secrets::opener(session_opener open, varchar<50>& connect_variable) {
  return
      [this, open = std::move(open), &connect_variable](std::string_view text, db_status& status) {
        std::unique_ptr<session> opened = open(text, status);
        wipe_password(std::span(connect_variable.arr, connect_variable.len));
        if (!waiting_.empty()) {
          wipe_password(*waiting_.front());
          waiting_.erase(waiting_.begin());
        }
        if (waiting_.empty()) refusal_.end();
        return opened;
      };
}

void run_secrets::forget() {
  for (std::string* text : waiting_) platform::wipe(*text);
  waiting_.clear();
  refusal_.end();
}

}  // namespace eulcp
