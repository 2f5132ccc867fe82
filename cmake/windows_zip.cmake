# build-windows/eulcp-VERSION-windows-x64.zip: the program, the sqlite3 shell of the same SQLite,
# the short guide for Windows (README.txt, in CR LF as Notepad of every version shows it), the full
# README and the schema scripts.
configure_file(${PROJECT_SOURCE_DIR}/doc/README-windows.txt.in ${CMAKE_BINARY_DIR}/generated/README.txt
               @ONLY NEWLINE_STYLE CRLF)
set(EULCP_ZIP ${CMAKE_BINARY_DIR}/eulcp-${PROJECT_VERSION}-windows-x64.zip)
set(EULCP_ZIP_STAGE ${CMAKE_BINARY_DIR}/zip-stage)
add_custom_command(
  OUTPUT ${EULCP_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${EULCP_ZIP_STAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${EULCP_ZIP_STAGE}/schema
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:eulcp> ${EULCP_ZIP_STAGE}/
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:sqlite3_shell> ${EULCP_ZIP_STAGE}/
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/README.md ${EULCP_ZIP_STAGE}/
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/generated/README.txt ${EULCP_ZIP_STAGE}/
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/schema ${EULCP_ZIP_STAGE}/schema
  COMMAND ${CMAKE_COMMAND} -E chdir ${EULCP_ZIP_STAGE}
          ${CMAKE_COMMAND} -E tar cf ${EULCP_ZIP} --format=zip eulcp.exe sqlite3.exe README.txt
          README.md schema
  DEPENDS eulcp sqlite3_shell ${PROJECT_SOURCE_DIR}/README.md ${CMAKE_BINARY_DIR}/generated/README.txt
          ${PROJECT_SOURCE_DIR}/schema/eul3.sql
          ${PROJECT_SOURCE_DIR}/schema/eul4.sql
  COMMENT "Packing ${EULCP_ZIP}")
add_custom_target(windows_zip ALL DEPENDS ${EULCP_ZIP})
