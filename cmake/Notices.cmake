# The third-party notice of this build, made from what it really ships: the npm packages bundled
# into the interface (listed by the interface build in ui/dist-licences) and the components of
# config/third-party.json for this system. Outputs, in ${CMAKE_BINARY_DIR}/notices:
#   THIRD-PARTY-NOTICES.txt  for people: embedded in the program (the settings page shows it) and
#                            carried by the Windows zip and installer
#   copyright                the Debian machine-readable form (Linux), installed as the package's
#                            usr/share/doc/glyphery/copyright
find_program(GLYPHERY_NODE node REQUIRED)
set(GLYPHERY_BUNDLED_PACKAGES ${CMAKE_SOURCE_DIR}/ui/dist-licences/bundled-packages.json CACHE FILEPATH
  "The interface build's list of bundled npm packages")
if(NOT EXISTS ${GLYPHERY_BUNDLED_PACKAGES})
  message(WARNING "${GLYPHERY_BUNDLED_PACKAGES} is missing: build the interface first (make ui)")
endif()
set(GLYPHERY_NOTICE_DIR ${CMAKE_BINARY_DIR}/notices)
set(GLYPHERY_NOTICE_TEXT ${GLYPHERY_NOTICE_DIR}/THIRD-PARTY-NOTICES.txt)
set(GLYPHERY_DEBIAN_COPYRIGHT ${GLYPHERY_NOTICE_DIR}/copyright)

set(_notice_roots "")
if(WIN32)
  set(_notice_build windows)
  set(_notice_outputs ${GLYPHERY_NOTICE_TEXT})
  set(_notice_debian "")
  # The WebView2 SDK's own licence text (config/third-party.json names it by this root).
  if(GLYPHERY_WEBVIEW2_SDK)
    set(_notice_roots --root webview2-sdk=${GLYPHERY_WEBVIEW2_SDK})
  endif()
else()
  set(_notice_build linux)
  set(_notice_outputs ${GLYPHERY_NOTICE_TEXT} ${GLYPHERY_DEBIAN_COPYRIGHT})
  set(_notice_debian --debian-copyright ${GLYPHERY_DEBIAN_COPYRIGHT})
endif()
file(GLOB _notice_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/ui/scripts/notices/*.mjs)
file(GLOB _licence_texts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/config/licences/*.txt)
add_custom_command(OUTPUT ${_notice_outputs}
  COMMAND ${GLYPHERY_NODE} ${CMAKE_SOURCE_DIR}/ui/scripts/notices/build-notice.mjs
    --build ${_notice_build} --bundled ${GLYPHERY_BUNDLED_PACKAGES} --text ${GLYPHERY_NOTICE_TEXT} ${_notice_debian}
    --vendor ${GLYPHERY_PACKAGE_VENDOR} --contact ${GLYPHERY_PACKAGE_MAINTAINER} --homepage ${GLYPHERY_PACKAGE_HOMEPAGE}
    ${_notice_roots}
  DEPENDS ${GLYPHERY_BUNDLED_PACKAGES} ${CMAKE_SOURCE_DIR}/config/third-party.json ${CMAKE_SOURCE_DIR}/LICENSE
    ${CMAKE_SOURCE_DIR}/CMakeLists.txt ${_notice_scripts} ${_licence_texts}
  COMMENT "Making the third-party notice (${_notice_build})"
  VERBATIM)
add_custom_target(third_party_notice ALL DEPENDS ${_notice_outputs})
