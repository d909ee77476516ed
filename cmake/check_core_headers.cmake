# Fails when a file under CORE_DIR includes an operating system's header (cmake -P script).
set(_forbidden
  "unistd\\.h" "fcntl\\.h" "dirent\\.h" "pthread\\.h" "spawn\\.h" "dlfcn\\.h" "poll\\.h" "signal\\.h"
  "termios\\.h" "pwd\\.h" "grp\\.h" "syslog\\.h" "sched\\.h" "semaphore\\.h" "netdb\\.h" "netinet/[^>\"]*"
  "arpa/[^>\"]*" "sys/[^>\"]*" "glib[^>\"]*" "gio/[^>\"]*"
  "windows\\.h" "winbase\\.h" "windef\\.h" "winuser\\.h" "winnt\\.h" "winsock2?\\.h" "ws2tcpip\\.h"
  "shlobj\\.h" "shellapi\\.h" "knownfolders\\.h" "objbase\\.h" "io\\.h" "direct\\.h" "process\\.h"
  "tchar\\.h" "wchar\\.h" "fileapi\\.h" "handleapi\\.h" "processthreadsapi\\.h" "synchapi\\.h")
list(JOIN _forbidden "|" _alternatives)
set(_pattern "^[ \t]*#[ \t]*include[ \t]*[<\"](${_alternatives})[>\"]")
file(GLOB_RECURSE _files "${CORE_DIR}/*.h" "${CORE_DIR}/*.cpp")
set(_found "")
foreach(_file IN LISTS _files)
  file(STRINGS "${_file}" _lines REGEX "${_pattern}")
  foreach(_line IN LISTS _lines)
    string(APPEND _found "\n  ${_file}: ${_line}")
  endforeach()
endforeach()
if(_found)
  message(FATAL_ERROR "host/core must stay free of the operating system; move these behind host/platform:${_found}")
endif()
