#include "transfer/folder/set_folder_reader.h"

#include "transfer/folder/set_folder_reader_body.h"

namespace eulcp {
namespace set_folder_reading {

message problem_message(const manifest_problem& problem) {
  if (problem.outside)
    return messages::file_outside_folder(problem.manifest, problem.line, problem.file);
  if (problem.also_on != 0)
    return messages::file_named_twice(problem.manifest, problem.line, problem.file,
                                      problem.also_on);
  return messages::manifest_problem(problem.manifest, problem.line, problem.what);
}

}  // namespace set_folder_reading

template class basic_set_folder_reader<platform::inside_files>;

}  // namespace eulcp
