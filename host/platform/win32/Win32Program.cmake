# glyphery.exe: the Win32 backend, resources (icon group, manifest, version block), windowed
# subsystem and a 1 MiB main-thread stack. Included from host/CMakeLists.txt.
enable_language(RC)
find_program(ICOTOOL icotool REQUIRED)

# The icon group from the existing renders, in the order 32, 16, 24, 48, 64, 256 (32-bit images).
set(GLYPHERY_ICO ${CMAKE_BINARY_DIR}/generated/glyphery.ico)
set(_icon_pngs "")
foreach(size 32 16 24 48 64 256)
  list(APPEND _icon_pngs ${CMAKE_SOURCE_DIR}/assets/icons/${size}.png)
endforeach()
add_custom_command(OUTPUT ${GLYPHERY_ICO}
  COMMAND ${ICOTOOL} --create --output=${GLYPHERY_ICO} ${_icon_pngs}
  DEPENDS ${_icon_pngs}
  COMMENT "Making the icon group from assets/icons")

set(GLYPHERY_MANIFEST ${CMAKE_BINARY_DIR}/generated/glyphery.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/glyphery.manifest ${GLYPHERY_MANIFEST} @ONLY)
set(GLYPHERY_RC ${CMAKE_BINARY_DIR}/generated/glyphery.rc)
configure_file(${CMAKE_CURRENT_LIST_DIR}/glyphery.rc.in ${GLYPHERY_RC} @ONLY)
set_source_files_properties(${GLYPHERY_RC} PROPERTIES OBJECT_DEPENDS "${GLYPHERY_ICO};${GLYPHERY_MANIFEST}")

# The channel script's one source (ui/host/webview2-channel.test.ts runs the same file).
glyphery_embed_script(${CMAKE_CURRENT_LIST_DIR}/webview2_channel.js ${CMAKE_BINARY_DIR}/generated/webview2_channel_script.h
  glyphery::platform::webview2 kChannelScriptSource)

# The window, clipboard, main-thread poster, the typing flow's pieces (running copy, summon
# shortcut, foreground and paste) and the web view's decisions (webview2_policy, which needs no
# SDK), shared by the program and the tests.
add_library(glyphery_win32 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/win32_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_clipboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_main_thread.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_instance.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_hotkey.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_foreground.cpp
  ${CMAKE_CURRENT_LIST_DIR}/webview2_policy.cpp)
target_link_libraries(glyphery_win32 PUBLIC glyphery_core user32 gdi32)
target_compile_options(glyphery_win32 PRIVATE ${GLYPHERY_WIN32_WARNINGS})

# The window alone, without a web view: what the window check runs.
add_library(glyphery_window_only STATIC ${CMAKE_CURRENT_LIST_DIR}/win32_window_only.cpp)
target_link_libraries(glyphery_window_only PUBLIC glyphery_win32)
target_compile_options(glyphery_window_only PRIVATE ${GLYPHERY_WIN32_WARNINGS})

# The WebView2 SDK (NuGet package Microsoft.Web.WebView2), fetched by scripts/fetch-webview2-sdk.sh.
# Only its header is compiled against; WebView2Loader.dll is loaded at run time from beside the .exe.
set(GLYPHERY_WEBVIEW2_SDK "" CACHE PATH "Folder of the restored Microsoft.Web.WebView2 package")
set(_webview2_include ${GLYPHERY_WEBVIEW2_SDK}/build/native/include)
set(_webview2_loader ${GLYPHERY_WEBVIEW2_SDK}/build/native/x64/WebView2Loader.dll)
if(GLYPHERY_WEBVIEW2_SDK AND EXISTS ${_webview2_include}/WebView2.h AND EXISTS ${_webview2_loader})
  add_executable(glyphery WIN32
    ${CMAKE_CURRENT_LIST_DIR}/win32_entry.cpp ${CMAKE_CURRENT_LIST_DIR}/webview2_app.cpp ${GLYPHERY_RC})
  target_include_directories(glyphery SYSTEM PRIVATE ${_webview2_include})
  include(CheckIncludeFileCXX)
  check_include_file_cxx(EventToken.h GLYPHERY_HAVE_EVENTTOKEN_H)
  if(NOT GLYPHERY_HAVE_EVENTTOKEN_H)
    target_include_directories(glyphery SYSTEM PRIVATE ${CMAKE_CURRENT_LIST_DIR}/sdk_shim)
  endif()
  target_link_libraries(glyphery PRIVATE glyphery_assets glyphery_win32 glyphery_core shlwapi ole32)
  target_compile_options(glyphery PRIVATE ${GLYPHERY_WIN32_WARNINGS})
  target_link_options(glyphery PRIVATE -Wl,--stack,1048576)
  set_target_properties(glyphery PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  add_custom_command(TARGET glyphery POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_webview2_loader} ${CMAKE_BINARY_DIR}/WebView2Loader.dll
    COMMENT "WebView2Loader.dll beside glyphery.exe")
  set(GLYPHERY_HAVE_WEBVIEW2 ON)
else()
  message(STATUS "glyphery.exe is not built: no WebView2 SDK in GLYPHERY_WEBVIEW2_SDK (scripts/fetch-webview2-sdk.sh)")
  set(GLYPHERY_HAVE_WEBVIEW2 OFF)
endif()
