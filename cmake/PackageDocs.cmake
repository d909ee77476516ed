# The documentation files of the Debian package, beside the program: see below. Included after
# cmake/Notices.cmake, whose copyright file it installs.
if(NOT WIN32)
  # What a Debian package documents: the licences (the machine-readable copyright file that
  # cmake/Notices.cmake makes), the changelog from the release notes and the manual page, the
  # last two compressed with gzip -9n (no name or time stamp in the stream, so the same bytes
  # on every build).
  find_program(GLYPHERY_GZIP gzip REQUIRED)
  set(_package_doc ${CMAKE_BINARY_DIR}/package-doc)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/glyphery.1.in ${_package_doc}/glyphery.1 @ONLY)
  add_custom_command(OUTPUT ${_package_doc}/glyphery.1.gz
    COMMAND ${GLYPHERY_GZIP} -9n -f -k ${_package_doc}/glyphery.1
    DEPENDS ${_package_doc}/glyphery.1
    COMMENT "Compressing the manual page")
  add_custom_command(OUTPUT ${_package_doc}/changelog.gz
    COMMAND ${GLYPHERY_NODE} ${CMAKE_SOURCE_DIR}/ui/scripts/packaging/debian-changelog.mjs
      --notes ${GLYPHERY_RELEASE_NOTES} --version ${PROJECT_VERSION} --maintainer ${GLYPHERY_PACKAGE_MAINTAINER}
      --output ${_package_doc}/changelog
    COMMAND ${GLYPHERY_GZIP} -9n -f ${_package_doc}/changelog
    DEPENDS ${GLYPHERY_RELEASE_NOTES} ${CMAKE_SOURCE_DIR}/ui/scripts/packaging/debian-changelog.mjs
    COMMENT "Making the package changelog from NEWS.md"
    VERBATIM)
  add_custom_target(package_doc ALL DEPENDS ${_package_doc}/glyphery.1.gz ${_package_doc}/changelog.gz)
  install(FILES ${_package_doc}/glyphery.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${_package_doc}/changelog.gz ${GLYPHERY_DEBIAN_COPYRIGHT}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/glyphery)
endif()
