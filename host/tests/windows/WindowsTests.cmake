# The core's tests for Windows, run as .exe files under Wine (see `make test-windows`). Left out
# until their helpers are ported: the download and host-command tests (a local HTTPS server over
# cpp-httplib and OpenSSL) and the external-link test (POSIX helper programs).
list(FILTER GLYPHERY_TEST_SOURCES EXCLUDE REGEX "/(download_test|download_abuse_test|download_isolation_test|host_commands_test|external_url_test|server_thread_test)\\.cpp$")
file(GLOB _windows_only_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
list(APPEND GLYPHERY_TEST_SOURCES ${_windows_only_tests})

set(GLYPHERY_WINE_ENVIRONMENT
  "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix" "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml=")

# One CTest test per executable: every process start under Wine costs about a second, too much
# to pay for each case.
function(glyphery_add_gtest target)
  add_test(NAME ${target} COMMAND ${target})
  set_tests_properties(${target} PROPERTIES TIMEOUT ${GLYPHERY_TEST_TIMEOUT}
    ENVIRONMENT "${GLYPHERY_WINE_ENVIRONMENT}")
endfunction()

# The window check: opened under Wine + Xvfb by scripts/test-windows-window.sh.
add_executable(win32_window_check WIN32 ${CMAKE_CURRENT_LIST_DIR}/win32_window_check.cpp ${GLYPHERY_RC})
target_link_libraries(win32_window_check PRIVATE glyphery_window_only glyphery_win32 glyphery_core)
target_compile_options(win32_window_check PRIVATE -Wall -Wextra)

# Another process holding the store file or its lock, started by win32_store_test.
add_executable(store_file_holder ${CMAKE_CURRENT_LIST_DIR}/store_file_holder.cpp)
target_link_libraries(store_file_holder PRIVATE glyphery_core)
target_compile_options(store_file_holder PRIVATE -Wall -Wextra)
