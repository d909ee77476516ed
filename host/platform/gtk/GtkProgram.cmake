# glyphery: the GTK 4 / WebKitGTK backend and its entry (gtk_main.cpp), with the icon theme folder
# and what a package installs. Included from host/CMakeLists.txt.

# The channel scripts' one source each (ui/host/gtk-channel.test.ts runs the same files).
glyphery_embed_script(${CMAKE_CURRENT_LIST_DIR}/gtk_channel.js ${CMAKE_BINARY_DIR}/generated/gtk_channel_script.h
  glyphery::platform::gtk kChannelScriptSource)
glyphery_embed_script(${CMAKE_CURRENT_LIST_DIR}/gtk_channel_world.js
  ${CMAKE_BINARY_DIR}/generated/gtk_channel_world_script.h glyphery::platform::gtk kChannelWorldScriptSource)

# libcurl and libXtst are loaded when first needed (gtk_libcurl.cpp, gtk_x11.cpp), by the names of
# the libraries this build compiles against. Every program of the GTK host sources links this.
function(glyphery_soname_of library variable)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT dump MATCHES "SONAME +([^\n ]+)")
    message(FATAL_ERROR "Cannot read the SONAME of ${library}")
  endif()
  set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
glyphery_soname_of(${GLYPHERY_LIBCURL_FILE} GLYPHERY_LIBCURL_SONAME)
glyphery_soname_of(${GLYPHERY_LIBXTST_FILE} GLYPHERY_LIBXTST_SONAME)
add_library(glyphery_gtk_on_demand INTERFACE)
target_compile_definitions(glyphery_gtk_on_demand INTERFACE GLYPHERY_LIBCURL_SONAME="${GLYPHERY_LIBCURL_SONAME}"
  GLYPHERY_LIBXTST_SONAME="${GLYPHERY_LIBXTST_SONAME}")
target_include_directories(glyphery_gtk_on_demand INTERFACE ${XTST_INCLUDE_DIRS})
# The program's own libcurl entry points come before the library on the link line, so the linker
# leaves libcurl out as unneeded; said here rather than left to the compiler's default.
target_link_options(glyphery_gtk_on_demand INTERFACE -Wl,--as-needed)
target_link_libraries(glyphery_gtk_on_demand INTERFACE ${CMAKE_DL_LIBS})

file(GLOB GLYPHERY_GTK_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gtk_*.cpp)
add_executable(glyphery ${GLYPHERY_GTK_SOURCES})
target_link_libraries(glyphery PRIVATE glyphery_assets glyphery_core PkgConfig::GTK4 PkgConfig::WEBKITGTK PkgConfig::EPOXY
  PkgConfig::GIO_UNIX PkgConfig::X11 glyphery_gtk_on_demand)
target_compile_options(glyphery PRIVATE -Wall -Wextra)
set_target_properties(glyphery PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# An icon theme folder beside the executable, so a run from the build tree shows the icon too.
foreach(size 16 24 32 48 64 128 256)
  configure_file(${CMAKE_SOURCE_DIR}/assets/icons/${size}.png
    ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/com.quorvel.glyphery.png COPYONLY)
endforeach()

include(GNUInstallDirs)
install(TARGETS glyphery RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Installed stripped as Debian's dh_strip leaves a program: no symbols, no .comment or .note section.
install(CODE "execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all --remove-section=.comment --remove-section=.note
  \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/glyphery\" COMMAND_ERROR_IS_FATAL ANY)")
if(EXISTS ${CMAKE_SOURCE_DIR}/assets/icons)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/com.quorvel.glyphery.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  foreach(size 16 24 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME com.quorvel.glyphery.png)
  endforeach()
  install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/glyphery.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME com.quorvel.glyphery.svg)
endif()

if(GLYPHERY_BUILD_TESTS)
  # What the dynamic linker loads before main is paid by every start: libcurl and libXtst must not
  # be among it (LD_DEBUG lists each library as it is loaded; GTK's shows the list is there).
  add_test(NAME program_start_loads_neither_libcurl_nor_libxtst
    COMMAND ${CMAKE_COMMAND} -E env LD_DEBUG=files $<TARGET_FILE:glyphery> --version)
  set_tests_properties(program_start_loads_neither_libcurl_nor_libxtst PROPERTIES TIMEOUT 30
    PASS_REGULAR_EXPRESSION "file=libgtk-4" FAIL_REGULAR_EXPRESSION "file=libcurl|file=libXtst")
endif()
