#include "transfer/list/list_workbooks.h"

#include <array>
#include <string>
#include <utility>

#include "db/run_statement.h"
#include "db/statement_catalogue.h"
#include "transfer/folder/csv_record.h"
#include "transfer/list/list_columns.h"
#include "transfer/list/list_table.h"
#include "transfer/text/terminal_text.h"
#include "transfer/transfer_messages.h"

namespace eulcp {
namespace {

void write(const run_output& out, std::string text) {
  out.say({message::stream::data, std::move(text)});
}

// Standard output that cannot be written ends the list there: what did not reach the reader is
// never counted as printed. The run's end says so.
bool output_failed(const run_output& out) {
  return !out.data_written(false);
}
bool output_complete(const run_output& out) {
  return out.data_written(true);
}

transfer_result failed(const statement_result& result) {
  report problems;
  messages::add_failure(problems, result);
  return {transfer_result::failed, std::move(problems)};
}

const typed_statement<list_filters, listed_workbook>& list_statement(eul_version version) {
  return version == eul_version::v3 ? statements::v3_list : statements::v4_list;
}

// A record as a terminal is to show it: what a field holds that the terminal would act on, or
// show as something else, is shown as names are.
std::string shown_record(std::span<const std::string_view> cells) {
  std::array<std::string, most_list_columns> shown;
  std::array<std::string_view, most_list_columns> texts{};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    append_shown(shown[i], cells[i]);
    texts[i] = shown[i];
  }
  return csv_record(std::span(texts.data(), cells.size()));
}

// The header goes out with the first record, or at the end, so that a query that fails at once
// leaves standard output empty.
transfer_result list_as_csv(runtime& rt, const list_filters& filters, eul_version version,
                            bool onto_terminal, const run_output& out) {
  std::span<const list_column> columns = list_columns(version);
  bool header_written = false;
  auto write_header = [&] {
    std::array<std::string_view, most_list_columns> titles{};
    for (std::size_t i = 0; i < columns.size(); ++i) titles[i] = columns[i].csv_title;
    write(out, csv_record(std::span(titles.data(), columns.size())));
    header_written = true;
  };
  statement_result listed = run_query<list_filters, listed_workbook>(
      rt, list_statement(version), filters, [&](const listed_workbook& row) {
        if (!header_written) write_header();
        list_cells cells(row, version);
        write(out, onto_terminal ? shown_record(cells.texts()) : csv_record(cells.texts()));
        return !output_failed(out);
      });
  if (listed.failed()) return failed(listed);
  if (!header_written) write_header();
  return output_complete(out) ? transfer_result::done : transfer_result::failed;
}

// The widths must be known before the first line is printed. Holding the rows until then would
// make memory grow with the EUL, so the query runs twice: once to measure, once to print.
transfer_result list_as_table(runtime& rt, const list_filters& filters, eul_version version,
                              const run_output& out) {
  list_table table(list_columns(version));
  const typed_statement<list_filters, listed_workbook>& list = list_statement(version);
  statement_result measured =
      run_query<list_filters, listed_workbook>(rt, list, filters, [&](const listed_workbook& row) {
        table.fit(list_cells(row, version).texts());
        return true;
      });
  if (measured.failed()) return failed(measured);

  write(out, table.header());
  // The count is of the rows printed: another session may have changed the EUL in between.
  long printed = 0;
  statement_result listed =
      run_query<list_filters, listed_workbook>(rt, list, filters, [&](const listed_workbook& row) {
        write(out, table.line(list_cells(row, version).texts()));
        ++printed;
        return !output_failed(out);
      });
  if (listed.failed()) return failed(listed);
  if (!output_complete(out)) return transfer_result::failed;
  out.say(messages::workbook_count(printed));
  return output_complete(out) ? transfer_result::done : transfer_result::failed;
}

}  // namespace

transfer_result list_workbooks(runtime& rt, const list_filters& filters,
                               const list_request& request, const run_output& out) {
  return request.format == list_format::csv
             ? list_as_csv(rt, filters, request.source, request.csv_onto_terminal, out)
             : list_as_table(rt, filters, request.source, out);
}

}  // namespace eulcp
