# host/core is platform-free: a POSIX or Win32 header there fails the build. The system's calls
# belong in host/platform (os_*.h, posix/, win32/).
add_custom_target(core_header_check ALL
  COMMAND ${CMAKE_COMMAND} -DCORE_DIR=${CMAKE_SOURCE_DIR}/host/core -P ${CMAKE_SOURCE_DIR}/cmake/check_core_headers.cmake
  COMMENT "Checking that host/core includes no POSIX or Win32 header"
  VERBATIM)
add_dependencies(glyphery_core core_header_check)
