// What the set's folder writer and reader ask of the disk. The program gives them the platform's
// descriptor-based folder; the tests give them an in-memory one that fails where it is told to.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/folders.h"

namespace eulcp {

// A file made inside the folder being written.
template <class File>
concept written_file = std::default_initializable<File> &&
    requires(File file, const File& held, const unsigned char* bytes, std::size_t count) {
  { file.write_all(bytes, count) } -> std::same_as<bool>;
  { file.flush_to_disk() } -> std::same_as<bool>;
  { file.close() } -> std::same_as<bool>;
  { held.is_open() } -> std::same_as<bool>;
};

// A new folder held while it is filled and then moved into place, as platform::held_folder.
template <class Folder>
concept writable_folder = written_file<typename Folder::file_type> &&
    requires(Folder folder, const Folder& held, const std::string& name,
             typename Folder::file_type& file) {
  { folder.state_of(name) } -> std::same_as<platform::folder_state>;
  { folder.create(name, name) } -> std::same_as<platform::folder_outcome>;
  { folder.make_folder(name) } -> std::same_as<bool>;
  { folder.create_file(name, file) } -> std::same_as<bool>;
  { folder.rename_inside(name, name) } -> std::same_as<bool>;
  { folder.flush(name) } -> std::same_as<bool>;
  { folder.can_flush_file_system() } -> std::same_as<bool>;
  { folder.flush_file_system() } -> std::same_as<bool>;
  { folder.move_into_place() } -> std::same_as<platform::folder_outcome>;
  { folder.flush_place() } -> std::same_as<bool>;
  { folder.remove() } -> std::same_as<bool>;
  { held.path() } -> std::convertible_to<std::string>;
  { held.is_open() } -> std::same_as<bool>;
};

// A file read from inside a folder, as platform::inside_file.
template <class File>
concept read_file = std::default_initializable<File> &&
    requires(File file, const File& held, unsigned char* into, std::size_t count, std::size_t& got,
             std::int64_t offset) {
  { held.size() } -> std::same_as<std::int64_t>;
  { file.read(into, count, got) } -> std::same_as<bool>;
  { file.seek(offset) } -> std::same_as<bool>;
};

// The files inside folders, as platform::inside_files: false with errno (ENOENT when missing);
// and whether a folder is missing itself.
template <class Files>
concept readable_folder = read_file<typename Files::file_type> &&
    requires(Files files, const std::string& folder, std::string_view relative,
             typename Files::file_type& file) {
  { files.open(folder, relative, file) } -> std::same_as<bool>;
  { files.missing(folder) } -> std::same_as<bool>;
};

static_assert(writable_folder<platform::held_folder>);
static_assert(readable_folder<platform::inside_files>);

}  // namespace eulcp
