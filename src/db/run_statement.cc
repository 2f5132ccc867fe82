#include "db/run_statement.h"

#include <array>

#include "db/interruption.h"

namespace eulcp {
namespace {

// Where a host variable's value lives while its statement runs: a document and a CHARZ's text,
// not the members that point at them.
void* address_for_engine(const host_variable_descriptor& d, void* member) {
  switch (d.type) {
    case host_type::long_varraw:
      return *static_cast<void**>(member);
    case host_type::charz:
      return const_cast<char*>(*static_cast<const char**>(member));
    case host_type::integer:
    case host_type::varchar:
      break;
  }
  return member;
}

constexpr std::int32_t statement_failed_code = -1;

statement_result interrupted() {
  return {statement_outcome::failed, {ora_cancelled_code, std::string(ora_cancelled)}};
}

}  // namespace

statement_result execute_untyped(runtime& rt, const statement& entry, const void* in, void* out,
                                 const row_visitor* each_row) {
  std::array<host_variable, most_host_variables> vars{};
  const std::size_t n = entry.count;
  bool missing_block = false;
  for (std::size_t k = 0; k < n; ++k) {
    const host_variable_descriptor& d = entry.slots[k];
    // Inputs are only read: the engines take one kind of address for both directions.
    void* member = d.member(d.dir == direction::in ? const_cast<void*>(in) : out);
    host_variable& var = vars[k];
    var = {d.dir, d.type, d.capacity, address_for_engine(d, member)};
    if (d.type == host_type::long_varraw && var.address == nullptr) missing_block = true;
  }
  // After an interrupt nothing more runs, and a statement it broke is not reported: the
  // interrupt is the run's one report.
  if (interruption::notice() != 0) return interrupted();
  // A commit once sent cannot be taken back: from here the run goes to its end and says what it
  // committed, whatever interrupt comes.
  if (entry.kind == statement_kind::commit_work) interruption::settle();
  db_status status = missing_block
                         ? db_status{statement_failed_code, "no document given"}
                         : rt.execute({entry.kind, entry.sql, std::span(vars.data(), n), each_row});
  if (interruption::notice() != 0) return interrupted();
  statement_outcome outcome = status.code < 0    ? statement_outcome::failed
                              : status.code == 0 ? statement_outcome::done
                                                 : statement_outcome::no_row;
  return {outcome, std::move(status)};
}

}  // namespace eulcp
