#include "cli/run_driver.h"

#include <array>
#include <exception>
#include <new>
#include <optional>

#include "cli/console_output.h"
#include "cli/run_messages.h"
#include "db/connect_text.h"
#include "db/interruption.h"
#include "db/run_statement.h"
#include "db/runtime.h"
#include "db/statement_catalogue.h"
#include "engines/engine_choice.h"
#include "platform/console.h"
#include "platform/digest.h"
#include "platform/files.h"
#include "transfer/copy/dump_workbook.h"
#include "transfer/copy/eul_of_run.h"
#include "transfer/copy/load_workbook.h"
#include "transfer/list/list_workbooks.h"
#include "transfer/run_output.h"
#include "transfer/sets/both_set.h"
#include "transfer/sets/dump_set.h"
#include "transfer/sets/load_set.h"
#include "transfer/transfer_messages.h"

namespace eulcp {
namespace {

struct run_context {
  const run_options& options;
  runtime& rt;
  const run_output& out;
  // The run's connect variable: the secrets wipe its password after each logon.
  logon& connect;
  // The single copy's workbook (workbook=) and its owner in a version 3 EUL.
  named_workbook_of_owner source;
  // A list's or a set's: fromschema= and workbook=.
  list_filters filters;
};

eul_version source_version(const run_options& o) {
  return o.v3 ? eul_version::v3 : eul_version::v4;
}

// A dump's file or a set's folder takes the place of what has its name, so it must be no EUL of
// the run: not the source, not touser='s EUL (the target of both, where there is one).
std::optional<transfer_result> refused_as_an_eul(const run_options& o) {
  std::array<std::string_view, 2> euls{*o.fromuser, o.touser ? std::string_view(*o.touser) : ""};
  if (!is_an_eul_of_run(*o.file, euls)) return std::nullopt;
  return transfer_result{transfer_result::failed, {messages::output_is_an_eul(*o.file)}};
}

transfer_result dump_keeping(run_context& c, dumped_document* written) {
  if (std::optional<transfer_result> refused = refused_as_an_eul(c.options)) return *refused;
  return dump_workbook(c.rt, c.source, *c.options.file, source_version(c.options), c.out, written);
}

transfer_result dump(run_context& c) {
  return dump_keeping(c, nullptr);
}

copy_request copy_request_of(const run_options& o) {
  return {.touser = o.touser ? &*o.touser : nullptr,
          .toschema = o.toschema ? &*o.toschema : nullptr,
          .source = source_version(o),
          .replace = o.replace,
          .keepshares = o.keepshares,
          .verify = o.verify,
          .copyshares = o.copyshares};
}

// A load never reads what the run writes itself: its own output would be waited on for ever.
transfer_result load(run_context& c) {
  if (platform::names_run_descriptor(*c.options.file, true))
    return {transfer_result::failed, {messages::output_is_an_eul(*c.options.file)}};
  return load_workbook(c.rt, c.source, c.connect, *c.options.file, copy_request_of(c.options),
                       c.out);
}

transfer_result both_of_set(run_context& c) {
  return both_set(c.rt, c.filters, c.connect, copy_request_of(c.options), c.out);
}

transfer_result dump_of_set(run_context& c) {
  if (std::optional<transfer_result> refused = refused_as_an_eul(c.options)) return *refused;
  return dump_set(c.rt, c.filters, *c.options.file, source_version(c.options), c.out);
}

transfer_result load_of_set(run_context& c) {
  return load_set(c.rt, c.filters, c.connect, *c.options.file, copy_request_of(c.options), c.out);
}

// The load takes the bytes the dump wrote, so it runs only after a dump that wrote a workbook.
transfer_result both(run_context& c) {
  dumped_document written;
  transfer_result r = dump_keeping(c, &written);
  if (r != transfer_result::done) return r;
  return load_document(c.rt, c.source, c.connect, *c.options.file, written,
                       copy_request_of(c.options), c.out);
}

struct action_entry {
  std::string_view name;
  std::string_view heading;
  transfer_result (*perform)(run_context&);
  transfer_result (*perform_set)(run_context&);  // with -all
  bool loads = false;  // logs on to the target of touser=, when one is given
};

constexpr auto actions = std::to_array<action_entry>({
    {"dump", dumping_heading, dump, dump_of_set, false},
    {"load", loading_heading, load, load_of_set, true},
    {"both", loading_heading, both, both_of_set, true},
});

bool target_logs_on(const run_options& o) {
  if (!o.touser || o.lists() || !o.action) return false;
  for (const action_entry& a : actions)
    if (a.name == *o.action) return a.loads;
  return false;
}

// With fromschema= the owner is given; else it is the user of a connect text that has a '/'.
void derive_source_schema(const run_options& o, std::string_view connect_text,
                          varchar<255>& schema) {
  if (o.fromschema) {
    schema.assign(*o.fromschema);
    return;
  }
  if (connect_text.find('/') != std::string_view::npos)
    schema.assign(connect_user_name(connect_text));
}

}  // namespace

exit_status exit_status_of(scan_verdict verdict) {
  switch (verdict) {
    case scan_verdict::go_on:
    case scan_verdict::help:
    case scan_verdict::version:
      return exit_ok;
    case scan_verdict::usage:
    case scan_verdict::help_refused:
    case scan_verdict::value_too_long:
      return exit_refused;
  }
  return exit_refused;
}

namespace {

// A list reads the source EUL and ends there: it has nothing to commit, and its session ends
// with the rollback that ends every session still open.
exit_status list(run_context& c) {
  const run_options& o = c.options;
  if (o.fromschema) c.filters.owner.assign(*o.fromschema);  // its length was checked
  if (o.csv) platform::write_unchanged(stdout);
  transfer_result r = list_workbooks(c.rt, c.filters,
                                     {.source = source_version(o),
                                      .format = o.csv ? list_format::csv : list_format::table,
                                      .csv_onto_terminal = o.csv && platform::is_terminal(stdout)},
                                     c.out);
  print_report(c.out, r.problems);
  return r == transfer_result::done ? exit_ok : exit_failed;
}

// The run with its sessions, all of them ended when it returns.
exit_status run_with_sessions(run_options& options, run_secrets& secrets) {
  engine_choice engines;  // outlives every session the runtime opens
  logon connect;
  secrets.expect_logons(options, target_logs_on(options));
  runtime rt(secrets.opener(engines.opener(), connect.connect_string));
  // With CSV on standard output, whatever else the run says goes to standard error.
  std::FILE* notes = options.lists() && options.csv ? stderr : stdout;
  const run_output out = console_output(notes);
  run_context context{options, rt, out, connect, {}, {}};
  // An absent text binds as an empty one.
  const char* workbook = options.workbook ? options.workbook->c_str() : "";
  context.source.name = workbook;
  context.filters.name = workbook;
  // A statement's failure as the client reports it, unless an interrupt broke it.
  auto reported = [&](const statement_result& result) {
    report problems;
    messages::add_failure(problems, result);
    print_report(out, problems);
    return !result.failed();
  };

  print_banner(notes);
  // SQLite would play a journal left beside an EUL into it at its first read, even a list's.
  std::array<std::string_view, 2> euls{*options.fromuser,
                                       options.touser ? std::string_view(*options.touser) : ""};
  if (std::string journal = foreign_journal(euls); !journal.empty()) {
    print_report(out, {messages::journal_not_owners(journal)});
    return exit_failed;
  }
  // A set through a folder hashes every document: the library is started before anything opens.
  if (options.all && options.file && !platform::start_digests()) throw std::bad_alloc();
  connect.connect_string.assign(*options.fromuser);  // its length was checked by the option scan
  statement_result connected = run(rt, statements::source_connect, connect);
  if (!reported(connected)) return exit_failed;
  // A logon's warning (the password will expire) is told, and the run goes on.
  if (!connected.status.message.empty())
    print_report(out, {messages::logon_note(connected.status.message)});
  print_download_connected(connect_user_name(connect.connect_string.view()), notes);
  if (options.lists()) return list(context);
  // A set's owners are its workbooks'; fromschema= keeps one of them, as in a list.
  if (options.all && options.fromschema) context.filters.owner.assign(*options.fromschema);
  if (!options.all)
    derive_source_schema(options, connect.connect_string.view(), context.source.owner);

  exit_status status = exit_refused;
  const action_entry* chosen = nullptr;
  for (const action_entry& a : actions)
    if (a.name == *options.action) chosen = &a;
  if (chosen == nullptr) {
    print_heading(no_action_heading);
  } else {
    print_heading(chosen->heading);
    transfer_result r = options.all ? chosen->perform_set(context) : chosen->perform(context);
    if (r == transfer_result::done) {
      // The work is kept: a failure to say so from here (no memory for a line) is said where it
      // can be, and the run has done what it did.
      bool released = true;
      say_once_kept([&] {
        print_report(out, r.problems);
        released = reported(run(rt, statements::commit_release));
      });
      return released ? exit_ok : exit_failed;
    }
    print_report(out, r.problems);
    if (r == transfer_result::stop_run) return exit_failed;
    status = exit_failed;
  }
  if (!reported(run(rt, statements::commit_release))) status = exit_failed;
  return status;
}

// The one boundary of the run's exceptions. It is reached once the stack has unwound: every
// session rolled back by its destructor, every hidden file and folder removed by the guard that
// made it, the progress line cleared.
exit_status run_within_boundary(run_options& options, run_secrets& secrets) {
  try {
    return run_with_sessions(options, secrets);
  } catch (...) {
    return report_exception(options.lists() && options.csv ? stderr : stdout);
  }
}

}  // namespace

exit_status report_exception(std::FILE* out) noexcept {
  try {
    try {
      throw;
    } catch (const std::bad_alloc&) {
      print_not_enough_memory(out);
    } catch (const std::exception& e) {
      print_internal_error(e.what(), out);
    } catch (...) {
      print_internal_error("an exception of no known type", out);
    }
  } catch (...) {
    // Even the report needed what was not there; the status still says the run failed.
  }
  return exit_failed;
}

exit_status run(run_options& options, run_secrets& secrets) {
  exit_status status = run_within_boundary(options, secrets);
  secrets.forget();
  if (int signal_number = interruption::notice(); signal_number != 0) {
    print_interrupted();
    return exit_interrupted(signal_number);
  }
  // A run whose report did not reach its reader has not done what it says it did.
  if (!standard_output_written()) {
    print_standard_output_not_written();
    return exit_failed;
  }
  return status;
}

}  // namespace eulcp
