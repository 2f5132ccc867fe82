# SQLite compiled into the program from the official amalgamation, which scripts/fetch-sqlite.sh
# puts, checked, into the build tree.
set(EULCP_SQLITE_DIR ${CMAKE_BINARY_DIR}/_deps/sqlite)
if(NOT EXISTS ${EULCP_SQLITE_DIR}/sqlite3.c OR NOT EXISTS ${EULCP_SQLITE_DIR}/shell.c)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/fetch-sqlite.sh ${EULCP_SQLITE_DIR}
                  RESULT_VARIABLE fetched)
  if(NOT fetched EQUAL 0)
    message(FATAL_ERROR "SQLite's amalgamation could not be fetched and checked")
  endif()
endif()

add_library(eulcp_sqlite STATIC ${EULCP_SQLITE_DIR}/sqlite3.c)
target_include_directories(eulcp_sqlite SYSTEM PUBLIC ${EULCP_SQLITE_DIR})
# Serialized threading: an interrupt may reach a connection from another thread. Column metadata:
# the engine reads a document in place through the blob interface, which needs it.
target_compile_definitions(eulcp_sqlite PRIVATE SQLITE_THREADSAFE=1 SQLITE_OMIT_LOAD_EXTENSION
                                                SQLITE_ENABLE_COLUMN_METADATA)
target_compile_options(eulcp_sqlite PRIVATE -w)

# The sqlite3 shell of the same amalgamation, for the zip (administrators make and look into
# embedded EULs with it) and for the tests under Wine.
add_executable(sqlite3_shell ${EULCP_SQLITE_DIR}/shell.c)
target_link_libraries(sqlite3_shell PRIVATE eulcp_sqlite)
target_compile_definitions(sqlite3_shell PRIVATE SQLITE_OMIT_LOAD_EXTENSION)
target_compile_options(sqlite3_shell PRIVATE -w)
target_link_options(sqlite3_shell PRIVATE -municode)  # its entry point is wmain
set_target_properties(sqlite3_shell PROPERTIES OUTPUT_NAME sqlite3
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
