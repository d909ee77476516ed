# glyphery_embed_script(<script.js> <header> <namespace> <constant>): a script the host injects
# into the web view, embedded from its one source file as a std::string_view constant in a header
# generated at configure time, so that the interface's unit tests run the very same file. The
# file's leading comment lines are for its readers and stay out, as does its final line break.
function(glyphery_embed_script source header namespace constant)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} GLYPHERY_SCRIPT_TEXT)
  string(REGEX REPLACE "^(//[^\n]*\n)+" "" GLYPHERY_SCRIPT_TEXT "${GLYPHERY_SCRIPT_TEXT}")
  string(REGEX REPLACE "\n$" "" GLYPHERY_SCRIPT_TEXT "${GLYPHERY_SCRIPT_TEXT}")
  file(RELATIVE_PATH GLYPHERY_SCRIPT_SOURCE ${CMAKE_SOURCE_DIR} ${source})
  set(GLYPHERY_SCRIPT_NAMESPACE ${namespace})
  set(GLYPHERY_SCRIPT_CONSTANT ${constant})
  configure_file(${CMAKE_SOURCE_DIR}/cmake/embedded_script.h.in ${header} @ONLY)
endfunction()
