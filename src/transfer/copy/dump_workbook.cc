#include "transfer/copy/dump_workbook.h"

#include <optional>
#include <span>
#include <string>
#include <utility>

#include "db/interruption.h"
#include "db/run_statement.h"
#include "db/statement_catalogue.h"
#include "platform/digest.h"
#include "platform/files.h"
#include "platform/system_text.h"
#include "transfer/copy/workbook_file.h"
#include "transfer/transfer_messages.h"

namespace eulcp {
namespace {

// The owner's EU_ID, then the workbook by its name and that EU_ID: each looked up once, the
// document then read by the id found.
fetched<document_size> v4_size(runtime& rt, const named_workbook_of_owner& source) {
  fetched<found_eu_id> owner = run(rt, statements::v4_owner_for_size, {.name = source.owner});
  if (owner.result.outcome != statement_outcome::done) return {std::move(owner.result), {}};
  return run(rt, statements::v4_document_size, {.name = source.name, .eu_id = owner.row.eu_id});
}

}  // namespace

transfer_result dump_workbook(runtime& rt, const named_workbook_of_owner& source,
                              std::string_view path, eul_version version, const run_output& out,
                              dumped_document* written) {
  const bool v3 = version == eul_version::v3;
  report problems;
  workbook_file_writer file;
  auto failed = [&](std::optional<message> m = std::nullopt) {
    if (m) problems.push_back(std::move(*m));
    if (std::string left; !file.discard(left))
      problems.push_back(messages::hidden_file_not_removed(left));
    return transfer_result{transfer_result::failed, std::move(problems)};
  };
  // Another user's link or FIFO is never written through, nor waited on.
  if (platform::planted_in_shared_folder(std::string(path)))
    return failed(messages::planted_file(path));
  if (!file.open(path)) {
    if (file.found_planted()) return failed(messages::planted_file(path));
    // A pipe waited for until an interrupt came: the interrupt is what the run reports.
    if (interruption::notice() != 0) return failed();
    // Read before anything else can change it.
    std::string reason = platform::failure_reason();
    problems.push_back(messages::output_not_opened());
    return failed(messages::output_not_opened_because(path, reason));
  }
  // What the run said goes ahead of the document where both share one file.
  if (file.writes_directly()) out.flush();

  fetched<document_size> size =
      v3 ? run(rt, statements::v3_document_size, source) : v4_size(rt, source);
  messages::add_failure(problems, size.result);
  if (size.result.outcome == statement_outcome::no_row)
    return failed(messages::workbook_not_found());
  if (size.result.outcome != statement_outcome::done) return failed();

  // The stored DOC_LENGTH may be wrong, NULL or 0 beside a document: the fetch tells the
  // document's length, and the document goes to the file piece by piece. What a load of this run
  // is to take is hashed as it goes, and kept in memory where the file cannot be kept readable.
  bool wrote = true;
  platform::sha256_digest digest;
  const bool keep = written != nullptr && !file.keep_written(written->file);
  document_output document{.write = [&](std::span<const unsigned char> piece) {
    wrote = file.write(piece.data(), piece.size()) &&
            (written == nullptr || digest.update(piece.data(), piece.size()));
    if (wrote && keep) written->bytes.insert(written->bytes.end(), piece.begin(), piece.end());
    return wrote;
  }};
  fetched<fetched_document> content =
      v3 ? run(rt, statements::v3_document_content, source, {.document = &document})
         : run(rt, statements::v4_set_document, {.doc_id = size.row.doc_id},
               {.document = &document});
  if (!wrote && interruption::notice() == 0) return failed(messages::output_not_written());
  messages::add_failure(problems, content.result);
  if (content.result.outcome == statement_outcome::no_row)
    return failed(messages::workbook_not_found());
  if (content.result.outcome != statement_outcome::done) return failed();

  // A row without a document (NULL or empty, whatever DOC_LENGTH says) is no workbook: an empty
  // file would be taken for one.
  if (document.length <= 0) return failed(messages::no_document());
  if (written != nullptr) {
    written->length = document.length;
    if (!digest.finish(written->sha256)) return failed(messages::output_not_written());
  }
  // An interrupted dump leaves the file as the open made it: nothing is put in place.
  if (interruption::notice() != 0) return failed();
  if (!wrote) return failed(messages::output_not_written());
  switch (file.commit()) {
    case workbook_file_writer::committed::done:
      break;
    case workbook_file_writer::committed::not_written:
      return failed(messages::output_not_written());
    case workbook_file_writer::committed::changed:
      return failed(messages::output_file_changed(path));
  }
  if (written != nullptr) written->in_memory = keep;
  return transfer_result::done;
}

}  // namespace eulcp
