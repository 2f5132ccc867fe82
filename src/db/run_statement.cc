#include "db/run_statement.h"

#include <array>

#include "db/interruption.h"
#include "db/text_output.h"

namespace eulcp {
namespace {

// Where a slot's value lives while its statement runs.
void* address_of(host_values& v, slot s) {
  workbook_row& r = v.row;
  switch (s) {
    case slot::connect_string:
      return &v.connect_string;
    case slot::source_schema:
      return &v.source_schema;
    case slot::document_length:
      return &v.document_length;
    case slot::source_eu_id:
      return &v.source_eu_id;
    case slot::content_type:
      return &v.content_type;
    case slot::document_buffer:
      return v.document_buffer.address();
    case slot::workbook_name:
      return const_cast<char*>(v.workbook_name);
    case slot::target_owner:
      return const_cast<char*>(v.target_owner);
    case slot::source_doc_id:
      return &r.source_doc_id;
    case slot::doc_name:
      return &r.doc_name;
    case slot::source_developer_key:
      return &r.source_developer_key;
    case slot::source_doc_length:
      return &r.source_doc_length;
    case slot::doc_batch:
      return &r.doc_batch;
    case slot::doc_content_type:
      return &r.doc_content_type;
    case slot::doc_element_state:
      return &r.doc_element_state;
    case slot::doc_created_by:
      return &r.doc_created_by;
    case slot::doc_updated_by:
      return &r.doc_updated_by;
    case slot::notm:
      return &r.notm;
    case slot::new_doc_id:
      return &r.new_doc_id;
    case slot::target_eu_id:
      return &r.target_eu_id;
    case slot::owner_filter:
      return &v.owner_filter;
    case slot::listed_doc_id:
      return &v.listed.doc_id;
    case slot::listed_owner:
      return &v.listed.owner;
    case slot::listed_name:
      return &v.listed.name;
    case slot::listed_bytes:
      return &v.listed.bytes;
    case slot::listed_updated:
      return &v.listed.updated;
    case slot::listed_shares:
      return &v.listed.shares;
    case slot::read_back_buffer:
      return v.read_back.address();
    case slot::doc_description:
      return &r.doc_description;
    case slot::doc_created_date:
      return &r.doc_created_date;
    case slot::doc_updated_date:
      return &r.doc_updated_date;
    case slot::share_grantee:
      return &v.share.grantee;
    case slot::share_type:
      return &v.share.ap_type;
    case slot::share_priv_level:
      return &v.share.priv_level;
    case slot::grantee_eu_id:
      return &v.share.grantee_eu_id;
    case slot::id_count:
      return &v.id_count;
    case slot::read_back_length:
      return &v.read_back_length;
    case slot::source_length_text:
      return &r.source_length_text;
  }
  return nullptr;
}

const document_block& block_of(const host_values& v, slot s) {
  return s == slot::read_back_buffer ? v.read_back : v.document_buffer;
}

constexpr std::size_t most_variables = 16;
constexpr std::int32_t statement_failed_code = -1;

statement_outcome interrupted(sqlca& ca) {
  set_sqlca(ca, ora_cancelled_code, ora_cancelled);
  return statement_outcome::failed;
}

}  // namespace

statement_outcome execute_statement(runtime& rt, host_values& values, int number,
                                    const row_visitor* each_row) {
  const statement_descriptor& entry = statement_catalogue(number);
  std::array<host_variable, most_variables> vars{};
  std::size_t n = 0;
  bool missing_block = false;
  for (const host_variable_descriptor& d : entry.variables) {
    host_variable& var = vars[n++];
    var = {d.dir, d.type, d.capacity, address_of(values, d.value)};
    if (d.type == host_type::long_varraw) {
      // The block, not the declared capacity, bounds what may be fetched or sent.
      std::int32_t room = block_of(values, d.value).room();
      if (room < var.capacity) var.capacity = room;
      missing_block = var.address == nullptr;
    }
  }
  // After an interrupt nothing more runs, and a statement it broke is not reported: the
  // interrupt is the run's one report.
  if (interruption::notice() != 0) return interrupted(values.ca);
  // A commit once sent cannot be taken back: from here the run goes to its end and says what it
  // committed, whatever interrupt comes.
  if (entry.kind == statement_kind::commit_work) interruption::settle();
  if (missing_block) {
    set_sqlca(values.ca, statement_failed_code, "no room for the document");
  } else {
    rt.execute({entry.kind, entry.sql, std::span(vars.data(), n), each_row}, values.ca);
  }
  if (interruption::notice() != 0) return interrupted(values.ca);
  if (values.ca.sqlcode < 0) return statement_outcome::failed;
  return values.ca.sqlcode == 0 ? statement_outcome::done : statement_outcome::no_row;
}

namespace {

// A failure is reported once, unless an interrupt broke the statement: that is the run's report.
statement_outcome executed_and_reported(runtime& rt, host_values& values, int number,
                                        const row_visitor* each_row, std::FILE* out) {
  statement_outcome outcome = execute_statement(rt, values, number, each_row);
  if (outcome == statement_outcome::failed && interruption::notice() == 0)
    report_oracle_error(values.ca, out);
  return outcome;
}

}  // namespace

statement_outcome run_statement(runtime& rt, host_values& values, int number, std::FILE* out) {
  return executed_and_reported(rt, values, number, nullptr, out);
}

statement_outcome run_query(runtime& rt, host_values& values, int number,
                            const row_visitor& each_row, std::FILE* out) {
  return executed_and_reported(rt, values, number, &each_row, out);
}

int report_oracle_error(const sqlca& ca, std::FILE* out) {
  print_text(out, "\nORACLE error detected:");
  // sqlerrmc is not NUL-terminated when full; the precision keeps the read inside it.
  print_formatted(out, "\n%.70s \n", ca.sqlerrm.sqlerrmc);
  return 1;
}

}  // namespace eulcp
