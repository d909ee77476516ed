# Brotli and libcurl for the Windows build, static, from scripts/build-windows-deps.sh.
foreach(lib brotlidec brotlienc brotlicommon)
  find_library(GLYPHERY_${lib}_LIBRARY NAMES ${lib}-static ${lib} NAMES_PER_DIR REQUIRED)
endforeach()
find_path(GLYPHERY_BROTLI_INCLUDE_DIR brotli/decode.h REQUIRED)
add_library(PkgConfig::BROTLI INTERFACE IMPORTED)
target_include_directories(PkgConfig::BROTLI INTERFACE ${GLYPHERY_BROTLI_INCLUDE_DIR})
target_link_libraries(PkgConfig::BROTLI INTERFACE
  ${GLYPHERY_brotlidec_LIBRARY} ${GLYPHERY_brotlienc_LIBRARY} ${GLYPHERY_brotlicommon_LIBRARY})

find_package(CURL CONFIG REQUIRED)
# The static library's users must say so, or the headers declare dllimport functions.
set_property(TARGET CURL::libcurl APPEND PROPERTY INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB)

# nlohmann-json is header-only, from the Debian package; its headers are copied aside because
# adding /usr/include itself would put glibc's headers in front of MinGW's.
file(COPY /usr/include/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/third_party/include)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/third_party/include)
