# Fails when a file under CORE_DIR includes an operating system's header, or a header of the
# project that is not the core's own (cmake -P script).
set(_forbidden
  "unistd\\.h" "fcntl\\.h" "dirent\\.h" "pthread\\.h" "spawn\\.h" "dlfcn\\.h" "poll\\.h" "signal\\.h"
  "termios\\.h" "pwd\\.h" "grp\\.h" "syslog\\.h" "sched\\.h" "semaphore\\.h" "netdb\\.h" "netinet/[^>\"]*"
  "arpa/[^>\"]*" "sys/[^>\"]*" "glib[^>\"]*" "gio/[^>\"]*"
  "windows\\.h" "winbase\\.h" "windef\\.h" "winuser\\.h" "winnt\\.h" "winsock2?\\.h" "ws2tcpip\\.h"
  "shlobj\\.h" "shellapi\\.h" "knownfolders\\.h" "objbase\\.h" "io\\.h" "direct\\.h" "process\\.h"
  "tchar\\.h" "wchar\\.h" "fileapi\\.h" "handleapi\\.h" "processthreadsapi\\.h" "synchapi\\.h")
list(JOIN _forbidden "|" _alternatives)
set(_pattern "^[ \t]*#[ \t]*include[ \t]*[<\"](${_alternatives})[>\"]")
# The core's own headers are named from host/ ("core/..."); the two generated ones by their name.
# Anything else of the project (platform/, os/, a way up with "..") is a layer the core must not see.
set(_own "^[ \t]*#[ \t]*include[ \t]*\"(core/[^\"]*|endpoints\\.h|program_version\\.h)\"")
set(_outside "^[ \t]*#[ \t]*include[ \t]*<(platform|os)/|\\.\\./")
file(GLOB_RECURSE _files "${CORE_DIR}/*.h" "${CORE_DIR}/*.cpp")
set(_found "")
foreach(_file IN LISTS _files)
  file(STRINGS "${_file}" _includes REGEX "^[ \t]*#[ \t]*include")
  foreach(_line IN LISTS _includes)
    if(_line MATCHES "${_pattern}" OR _line MATCHES "${_outside}" OR (_line MATCHES "\"" AND NOT _line MATCHES "${_own}"))
      string(APPEND _found "\n  ${_file}: ${_line}")
    endif()
  endforeach()
endforeach()
if(_found)
  message(FATAL_ERROR "host/core must stay free of the operating system and of the layers above it; declare what "
                      "it needs in host/core/os and implement it in host/os (or a backend in host/platform):${_found}")
endif()
