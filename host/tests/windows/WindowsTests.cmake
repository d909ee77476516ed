# The core's tests for Windows, run as .exe files under Wine (see `make test-windows`). Left out:
# the download and host-command tests, whose server (cpp-httplib over OpenSSL, raw POSIX sockets)
# has no MinGW build here. Of the external-link tests, those that start a fake opener (a POSIX
# shell script) build only for POSIX. The
# Windows download path has its own test instead, win32_download_test, against a server that runs
# beside Wine (https_test_server.py, started and stopped by the CTest fixture below).
list(FILTER GLYPHERY_TEST_SOURCES EXCLUDE REGEX "/(download_test|download_abuse_test|download_isolation_test|host_commands_test|server_thread_test)\\.cpp$")
file(GLOB _windows_only_tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
list(APPEND GLYPHERY_TEST_SOURCES ${_windows_only_tests})

set(GLYPHERY_WINE_ENVIRONMENT
  "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix" "WINEDEBUG=-all" "WINEDLLOVERRIDES=mscoree,mshtml=")

# One CTest test per executable: every process start under Wine costs about a second, too much
# to pay for each case.
function(glyphery_add_gtest target)
  add_test(NAME ${target} COMMAND ${target})
  set(_environment ${GLYPHERY_WINE_ENVIRONMENT})
  if(target STREQUAL "win32_download_test")
    list(APPEND _environment "GLYPHERY_TEST_HTTPS_SERVER=Z:${GLYPHERY_HTTPS_SERVER_DIR}")
    set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED https_test_server)
  endif()
  set_tests_properties(${target} PROPERTIES TIMEOUT ${GLYPHERY_TEST_TIMEOUT} ENVIRONMENT "${_environment}")
endfunction()

# The local HTTPS server of win32_download_test: a program of this machine, not run under Wine.
find_program(GLYPHERY_PYTHON3 python3 REQUIRED)
set(GLYPHERY_HTTPS_SERVER_DIR ${CMAKE_BINARY_DIR}/https-test-server)
add_test(NAME https_test_server_start
  COMMAND ${GLYPHERY_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/https_test_server.py start ${GLYPHERY_HTTPS_SERVER_DIR})
add_test(NAME https_test_server_stop
  COMMAND ${GLYPHERY_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/https_test_server.py stop ${GLYPHERY_HTTPS_SERVER_DIR})
set_tests_properties(https_test_server_start PROPERTIES FIXTURES_SETUP https_test_server TIMEOUT ${GLYPHERY_TEST_TIMEOUT})
set_tests_properties(https_test_server_stop PROPERTIES FIXTURES_CLEANUP https_test_server TIMEOUT ${GLYPHERY_TEST_TIMEOUT})

# The window check: opened under Wine + Xvfb by scripts/test-windows-window.sh.
add_executable(win32_window_check WIN32 ${CMAKE_CURRENT_LIST_DIR}/win32_window_check.cpp ${GLYPHERY_RC})
target_link_libraries(win32_window_check PRIVATE glyphery_window_only glyphery_win32 glyphery_core)
target_compile_options(win32_window_check PRIVATE -Wall -Wextra)

# Another process holding the store file or its lock, started by win32_store_test.
add_executable(store_file_holder ${CMAKE_CURRENT_LIST_DIR}/store_file_holder.cpp)
target_link_libraries(store_file_holder PRIVATE glyphery_core)
target_compile_options(store_file_holder PRIVATE -Wall -Wextra)

# Another program on the desktop (a hotkey held or pressed, a text window read back), started by
# webview2_scenarios.py.
add_executable(desktop_helper ${CMAKE_CURRENT_LIST_DIR}/desktop_helper.cpp)
target_compile_options(desktop_helper PRIVATE -Wall -Wextra)
target_link_options(desktop_helper PRIVATE -static-libgcc -static-libstdc++ -static)

# The stand-in WebView2 runtime: a WebView2Loader.dll of our own that drives glyphery.exe through
# a scenario (host/tests/windows/webview2_scenarios.py copies both into a test folder). Test-only:
# it is built beside the program in its own folder and never shipped.
if(GLYPHERY_HAVE_WEBVIEW2)
  set(_standin ${CMAKE_CURRENT_LIST_DIR}/webview2_standin)
  add_library(webview2_standin SHARED ${_standin}/standin_objects.cpp ${_standin}/standin_stage.cpp)
  set_target_properties(webview2_standin PROPERTIES PREFIX "" OUTPUT_NAME WebView2Loader
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/webview2-standin)
  target_include_directories(webview2_standin SYSTEM PRIVATE ${_webview2_include})
  if(NOT GLYPHERY_HAVE_EVENTTOKEN_H)
    target_include_directories(webview2_standin SYSTEM PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../platform/win32/sdk_shim)
  endif()
  target_link_libraries(webview2_standin PRIVATE glyphery_os nlohmann_json::nlohmann_json ole32 user32 gdi32 uuid)
  target_compile_options(webview2_standin PRIVATE ${GLYPHERY_WIN32_WARNINGS})
  target_link_options(webview2_standin PRIVATE -static-libgcc -static-libstdc++ -static)
endif()
