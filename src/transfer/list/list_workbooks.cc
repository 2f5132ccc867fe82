#include "transfer/list/list_workbooks.h"

#include <array>
#include <string>

#include "db/run_statement.h"
#include "db/statement_catalogue.h"
#include "db/text_output.h"
#include "platform/console.h"
#include "transfer/folder/csv_record.h"
#include "transfer/list/list_columns.h"
#include "transfer/list/list_table.h"
#include "transfer/transfer_messages.h"

namespace eulcp {
namespace {

void write(std::FILE* out, const std::string& text) {
  print_text(out, text);
}

// Standard output that cannot be written ends the list there: what did not reach the reader is
// never counted as printed. The run's end says so.
bool output_failed() {
  return std::ferror(stdout) != 0;
}
bool output_complete() {
  return std::fflush(stdout) == 0 && !output_failed();
}

const typed_statement<list_filters, listed_workbook>& list_statement(eul_version version) {
  return version == eul_version::v3 ? statements::v3_list : statements::v4_list;
}

// The header goes out with the first record, or at the end, so that a query that fails at once
// leaves standard output empty.
transfer_result list_as_csv(runtime& rt, const list_filters& filters, eul_version version) {
  platform::write_unchanged(stdout);
  std::span<const list_column> columns = list_columns(version);
  bool header_written = false;
  auto write_header = [&] {
    std::array<std::string_view, most_list_columns> titles{};
    for (std::size_t i = 0; i < columns.size(); ++i) titles[i] = columns[i].csv_title;
    write(stdout, csv_record(std::span(titles.data(), columns.size())));
    header_written = true;
  };
  statement_outcome outcome = run_query<list_filters, listed_workbook>(
                                  rt, list_statement(version), filters,
                                  [&](const listed_workbook& listed) {
                                    if (!header_written) write_header();
                                    write(stdout, csv_record(list_cells(listed, version).texts()));
                                    return !output_failed();
                                  },
                                  stderr)
                                  .outcome;
  if (outcome == statement_outcome::failed) return transfer_result::failed;
  if (!header_written) write_header();
  return output_complete() ? transfer_result::done : transfer_result::failed;
}

// The widths must be known before the first line is printed. Holding the rows until then would
// make memory grow with the EUL, so the query runs twice: once to measure, once to print.
transfer_result list_as_table(runtime& rt, const list_filters& filters, eul_version version) {
  list_table table(list_columns(version));
  const typed_statement<list_filters, listed_workbook>& list = list_statement(version);
  statement_outcome outcome =
      run_query<list_filters, listed_workbook>(rt, list, filters,
                                               [&](const listed_workbook& listed) {
                                                 table.fit(list_cells(listed, version).texts());
                                                 return true;
                                               })
          .outcome;
  if (outcome == statement_outcome::failed) return transfer_result::failed;

  write(stdout, table.header());
  // The count is of the rows printed: another session may have changed the EUL in between.
  long printed = 0;
  outcome = run_query<list_filters,
                      listed_workbook>(rt, list, filters, [&](const listed_workbook& listed) {
              write(stdout, table.line(list_cells(listed, version).texts()));
              ++printed;
              return !output_failed();
            }).outcome;
  if (outcome == statement_outcome::failed || !output_complete()) return transfer_result::failed;
  print_workbook_count(printed);
  return output_complete() ? transfer_result::done : transfer_result::failed;
}

}  // namespace

transfer_result list_workbooks(runtime& rt, const list_filters& filters,
                               const list_request& request) {
  return request.format == list_format::csv ? list_as_csv(rt, filters, request.source)
                                            : list_as_table(rt, filters, request.source);
}

}  // namespace eulcp
