#include "db/run_statement.h"

#include <array>

#include "db/interruption.h"

namespace eulcp {
namespace {

// Where a host variable's value lives while its statement runs: a block's storage and a CHARZ's
// text, not the members that hold them.
void* address_for_engine(const host_variable_descriptor& d, host_values& values) {
  void* member = d.member(values);
  switch (d.type) {
    case host_type::long_varraw:
      return static_cast<document_block*>(member)->address();
    case host_type::charz:
      return const_cast<char*>(*static_cast<const char**>(member));
    case host_type::integer:
    case host_type::varchar:
      break;
  }
  return member;
}

constexpr std::size_t most_variables = 16;
constexpr std::int32_t statement_failed_code = -1;

statement_result interrupted() {
  return {statement_outcome::failed, {ora_cancelled_code, std::string(ora_cancelled)}};
}

}  // namespace

statement_result execute_statement(runtime& rt, host_values& values, const statement& entry,
                                   const row_visitor* each_row) {
  std::array<host_variable, most_variables> vars{};
  std::size_t n = 0;
  bool missing_block = false;
  for (const host_variable_descriptor& d : entry.variables) {
    host_variable& var = vars[n++];
    var = {d.dir, d.type, d.capacity, address_for_engine(d, values)};
    if (d.type == host_type::long_varraw) {
      // The block, not the declared capacity, bounds what may be fetched or sent.
      std::int32_t room = static_cast<const document_block*>(d.member(values))->room();
      if (room < var.capacity) var.capacity = room;
      missing_block = var.address == nullptr;
    }
  }
  // After an interrupt nothing more runs, and a statement it broke is not reported: the
  // interrupt is the run's one report.
  if (interruption::notice() != 0) return interrupted();
  // A commit once sent cannot be taken back: from here the run goes to its end and says what it
  // committed, whatever interrupt comes.
  if (entry.kind == statement_kind::commit_work) interruption::settle();
  db_status status = missing_block
                         ? db_status{statement_failed_code, "no room for the document"}
                         : rt.execute({entry.kind, entry.sql, std::span(vars.data(), n), each_row});
  if (interruption::notice() != 0) return interrupted();
  statement_outcome outcome = status.code < 0    ? statement_outcome::failed
                              : status.code == 0 ? statement_outcome::done
                                                 : statement_outcome::no_row;
  return {outcome, std::move(status)};
}

statement_result run_statement(runtime& rt, host_values& values, const statement& s) {
  return execute_statement(rt, values, s);
}

statement_result run_query(runtime& rt, host_values& values, const statement& s,
                           const row_visitor& each_row) {
  return execute_statement(rt, values, s, &each_row);
}

}  // namespace eulcp
