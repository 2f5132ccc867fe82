# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the files staged for the Debian package, before it is
# made: what Debian asks of a package and make install does not need. The manual page is
# compressed, and the copyright file and the changelog join the README.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/share/doc/eulcp")
set(page "${root}/share/man/man1/eulcp.1")
if(NOT EXISTS "${page}" OR NOT IS_DIRECTORY "${doc}")
  message(FATAL_ERROR "debian_package_files: nothing staged under ${root}")
endif()

# Compressed as Debian's own tools do it: the most, and without the file's name and time, so that
# the same sources make the same package.
function(compress file)
  execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "debian_package_files: gzip ${file} failed")
  endif()
endfunction()

file(COPY "${CPACK_EULCP_DEBIAN_FILES}/copyright" "${CPACK_EULCP_DEBIAN_FILES}/changelog"
     DESTINATION "${doc}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
compress("${doc}/changelog")
compress("${page}")
