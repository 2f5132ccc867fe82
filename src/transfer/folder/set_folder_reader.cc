#include "transfer/folder/set_folder_reader.h"

#include "transfer/folder/set_folder_reader_body.h"

namespace eulcp {
namespace set_folder_reading {

void print_problem(const manifest_problem& problem) {
  if (problem.outside) {
    print_file_outside_folder(problem.manifest, problem.line, problem.file);
  } else if (problem.also_on != 0) {
    print_file_named_twice(problem.manifest, problem.line, problem.file, problem.also_on);
  } else {
    print_manifest_problem(problem.manifest, problem.line, problem.what);
  }
}

}  // namespace set_folder_reading

template class basic_set_folder_reader<platform::inside_files>;

}  // namespace eulcp
