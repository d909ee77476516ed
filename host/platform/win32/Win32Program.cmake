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

# The window, clipboard and main-thread poster, shared by the program and the window test.
add_library(glyphery_win32 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/win32_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_clipboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/win32_main_thread.cpp)
target_link_libraries(glyphery_win32 PUBLIC glyphery_core user32 gdi32)
target_compile_options(glyphery_win32 PRIVATE -Wall -Wextra)

add_executable(glyphery WIN32 ${CMAKE_CURRENT_LIST_DIR}/win32_entry.cpp ${GLYPHERY_RC})
target_link_libraries(glyphery PRIVATE glyphery_assets glyphery_win32 glyphery_core)
target_compile_options(glyphery PRIVATE -Wall -Wextra)
target_link_options(glyphery PRIVATE -Wl,--stack,1048576)
set_target_properties(glyphery PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
