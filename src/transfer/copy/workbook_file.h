// The workbook file as the dump writes it: whole or empty, never partial.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace eulcp {

// The document goes to a new file created exclusively beside the target, readable by its owner
// only (".NAME.eulcp-XXXXXXXX", NAME cut short when the whole would be too long), which is
// flushed to the disk and renamed over the target when complete; the target is emptied at open.
// The system opens file= and follows its links, so that the protections of shared folders apply;
// on POSIX systems the file they lead to is the one replaced, and it keeps its permissions (never
// set-id bits) when it belongs to the running user. A pipe, a terminal, a device or the file of a
// named descriptor (/dev/stdout) is written directly. Destroying the writer before commit()
// removes the new file.
class workbook_file_writer {
 public:
  enum class committed {
    done,
    not_written,
    // Another user moved a file of their own, or a link, under the new file's name before the
    // rename, or under the target's right after it: the file at file= is not the one written.
    changed,
  };

  workbook_file_writer() = default;
  workbook_file_writer(const workbook_file_writer&) = delete;
  workbook_file_writer& operator=(const workbook_file_writer&) = delete;
  ~workbook_file_writer();

  // False when the path cannot be written; nothing is created then.
  bool open(std::string_view path);
  // After a failed open: file= was a link or a FIFO that another user put in a shared folder.
  bool found_planted() const { return target_.planted; }
  // The document goes straight into file= (a pipe, /dev/stdout), where what the run said before
  // must go ahead of it.
  bool writes_directly() const { return target_.direct; }
  // False at the first failure.
  bool write(const unsigned char* bytes, std::size_t count);
  // The new file kept readable in `into` whatever becomes of its name; false when it is written
  // directly or the platform cannot keep it.
  bool keep_written(platform::written_file& into) const {
    return !writes_directly() && file_.keep_for_reading(into);
  }
  // Flushes, closes and puts the document in place, checking that the names lead to the file
  // written on either side of the rename.
  committed commit();
  // Removes the new file of a dump that did not complete; false, with its name in `left`, when
  // it could not be removed.
  bool discard(std::string& left);

 private:
  platform::output_file file_;
  platform::output_target target_;
  std::string temporary_;  // empty when writing directly
};

}  // namespace eulcp
