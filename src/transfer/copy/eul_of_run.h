// The embedded EULs that a run opens, and the files SQLite keeps beside them: a dump must never
// write its document over any of them.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace eulcp {

// Whether `file` is, once links are followed, the embedded EUL that one of the connect texts
// names, or where SQLite keeps that EUL's rollback journal, write-ahead log or the log's shared
// memory, whether or not that file exists yet. Connect texts of Oracle databases name no file.
// A descriptor of the run's own (/proc/self/fd/N of its interrupt pipe) counts as one too.
bool is_an_eul_of_run(const std::string& file, std::span<const std::string_view> connect_texts);

// The rollback journal or write-ahead log beside an embedded EUL of the connect texts that SQLite
// would play into it at the first read, though the EUL's owner did not leave it: a link, or
// another user's file. Empty when there is none.
std::string foreign_journal(std::span<const std::string_view> connect_texts);

}  // namespace eulcp
