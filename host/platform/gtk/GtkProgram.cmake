# glyphery: the GTK 4 / WebKitGTK backend and its entry (gtk_main.cpp), with the icon theme folder
# and what a package installs. Included from host/CMakeLists.txt.

# The channel scripts' one source each (ui/host/gtk-channel.test.ts runs the same files).
glyphery_embed_script(${CMAKE_CURRENT_LIST_DIR}/gtk_channel.js ${CMAKE_BINARY_DIR}/generated/gtk_channel_script.h
  glyphery::platform::gtk kChannelScriptSource)
glyphery_embed_script(${CMAKE_CURRENT_LIST_DIR}/gtk_channel_world.js
  ${CMAKE_BINARY_DIR}/generated/gtk_channel_world_script.h glyphery::platform::gtk kChannelWorldScriptSource)

file(GLOB GLYPHERY_GTK_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/gtk_*.cpp)
add_executable(glyphery ${GLYPHERY_GTK_SOURCES})
target_link_libraries(glyphery PRIVATE glyphery_assets glyphery_core PkgConfig::GTK4 PkgConfig::WEBKITGTK PkgConfig::EPOXY
  PkgConfig::GIO_UNIX PkgConfig::X11)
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
