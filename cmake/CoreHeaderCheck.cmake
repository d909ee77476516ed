# host/core is platform-free and sits below everything else in host/: a POSIX or Win32 header
# there, or an include of a header from outside the core (platform/, os/), fails the build. The
# core declares what it needs from the system in core/os/; host/os implements it.
add_custom_target(core_header_check ALL
  COMMAND ${CMAKE_COMMAND} -DCORE_DIR=${CMAKE_SOURCE_DIR}/host/core -P ${CMAKE_SOURCE_DIR}/cmake/check_core_headers.cmake
  COMMENT "Checking that host/core includes no system header and nothing from outside the core"
  VERBATIM)
add_dependencies(glyphery_core core_header_check)
