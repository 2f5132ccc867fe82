# eulcp.exe's version resource, from the one version of the project, compiled by MinGW's windres.
enable_language(RC)
set(EULCP_RC_VERSION "")
foreach(part MAJOR MINOR PATCH TWEAK)
  set(number "${PROJECT_VERSION_${part}}")
  if(number STREQUAL "")
    set(number 0)
  endif()
  list(APPEND EULCP_RC_VERSION ${number})
endforeach()
list(JOIN EULCP_RC_VERSION "," EULCP_RC_VERSION)
configure_file(${PROJECT_SOURCE_DIR}/cmake/windows_version.rc.in
               ${CMAKE_BINARY_DIR}/generated/eulcp_version.rc @ONLY)
target_sources(eulcp PRIVATE ${CMAKE_BINARY_DIR}/generated/eulcp_version.rc)
