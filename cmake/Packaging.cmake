# The Debian package of the program (`make package`, see scripts/package.sh). Its version is the
# project's; who makes it and where it lives are the settings below, also used by the metainfo and
# the licence notice. The release date is this version's in the release notes, NEWS.md.
set(GLYPHERY_PACKAGE_VENDOR "Quorvel" CACHE STRING "Maker of the program")
set(GLYPHERY_PACKAGE_MAINTAINER "Quorvel <packages@quorvel.example>" CACHE STRING "Maintainer field of the package")
set(GLYPHERY_PACKAGE_HOMEPAGE "https://www.quorvel.example/glyphery" CACHE STRING "Homepage of the program")
set(GLYPHERY_RELEASE_NOTES ${CMAKE_SOURCE_DIR}/NEWS.md)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${GLYPHERY_RELEASE_NOTES})
file(STRINGS ${GLYPHERY_RELEASE_NOTES} _release_heading REGEX "^## ${PROJECT_VERSION} \\([0-9-]+\\)")
if(NOT _release_heading MATCHES "\\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)")
  message(FATAL_ERROR "NEWS.md has no heading \"## ${PROJECT_VERSION} (YYYY-MM-DD)\" for this version")
endif()
set(GLYPHERY_RELEASE_DATE ${CMAKE_MATCH_1})

include(GNUInstallDirs)

# The AppStream metainfo, configured with the same settings and version as the package.
set(GLYPHERY_METAINFO ${CMAKE_BINARY_DIR}/com.quorvel.glyphery.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/assets/com.quorvel.glyphery.metainfo.xml.in ${GLYPHERY_METAINFO} @ONLY)
install(FILES ${GLYPHERY_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME glyphery)
set(CPACK_PACKAGE_VENDOR "${GLYPHERY_PACKAGE_VENDOR}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "emoji browser with Chinese and English search")
# The long description, wrapped to well within the 80 columns a package description may take.
set(CPACK_PACKAGE_DESCRIPTION "\
Glyphery (Glyphery桌面版) is a desktop emoji browser made for
Chinese-speaking users. It shows the Unicode emoji set in nine categories
with Chinese and English names, finds emoji by Chinese, English, pinyin,
shortcode, code point or the emoji itself, and copies one to the clipboard
with a single click. It keeps recent emoji and favourites across runs,
shows skin tones, vendor previews and animated versions, saves GIF
versions and decorates text with fitting emoji.")
set(CPACK_PACKAGE_HOMEPAGE_URL "${GLYPHERY_PACKAGE_HOMEPAGE}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GLYPHERY_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The package of the library file `library` links against, e.g. libcurl4 for libcurl.so.
function(glyphery_package_of library variable)
  file(REAL_PATH ${library} file)
  execute_process(COMMAND dpkg-query -S ${file} OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT owner MATCHES "^([^:, ]+)")
    message(FATAL_ERROR "No Debian package holds ${file}")
  endif()
  set(${variable} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
# Libraries are found by dpkg-shlibdeps; what the program needs beyond them is named here:
# the fonts that draw colour emoji and Chinese, xdg-open for links, and the two libraries it loads
# when first needed, which dpkg-shlibdeps cannot see (libcurl at the version of the headers it was
# built with, whose options it may use).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(NOT WIN32)
  glyphery_package_of(${GLYPHERY_LIBCURL_FILE} _curl_package)
  glyphery_package_of(${GLYPHERY_LIBXTST_FILE} _xtst_package)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-color-emoji, fonts-noto-cjk, xdg-utils, \
${_curl_package} (>= ${CURL_VERSION_STRING}), ${_xtst_package}")
endif()

include(CPack)
