// Where the WebKitGTK backend serves the interface: a custom scheme, the same on every run, so
// local storage stays put.
#pragma once

namespace glyphery::platform {

inline constexpr const char* kGtkInterfaceScheme = "glyphery";
inline constexpr const char* kGtkInterfaceOrigin = "glyphery://app";
inline constexpr const char* kGtkInterfaceRootUrl = "glyphery://app/";
// WebKit's allow list for user scripts: the interface's documents only.
inline constexpr const char* kGtkInterfaceUrlPattern = "glyphery://app/*";

}  // namespace glyphery::platform
