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
bool is_an_eul_of_run(const std::string& file, std::span<const std::string_view> connect_texts);

}  // namespace eulcp
