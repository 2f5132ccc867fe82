# eulcp.exe's application manifest, embedded as its resource 1 by MinGW's windres: the program
# takes paths past 260 characters where Windows allows it, and runs as the user who starts it.
set(EULCP_MANIFEST_VERSION ${EULCP_RC_VERSION})
string(REPLACE "," "." EULCP_MANIFEST_VERSION "${EULCP_MANIFEST_VERSION}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/eulcp.exe.manifest
               ${CMAKE_BINARY_DIR}/generated/eulcp.exe.manifest @ONLY)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/eulcp_manifest.rc
     CONTENT "#include <winuser.h>\nCREATEPROCESS_MANIFEST_RESOURCE_ID RT_MANIFEST \"${CMAKE_BINARY_DIR}/generated/eulcp.exe.manifest\"\n")
target_sources(eulcp PRIVATE ${CMAKE_BINARY_DIR}/generated/eulcp_manifest.rc)
set_property(SOURCE ${CMAKE_BINARY_DIR}/generated/eulcp_manifest.rc APPEND PROPERTY OBJECT_DEPENDS
             ${CMAKE_BINARY_DIR}/generated/eulcp.exe.manifest)
