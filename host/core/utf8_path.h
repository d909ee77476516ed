// Paths to and from UTF-8 text. A narrow std::string path means the ANSI code page on Windows,
// so text that crosses into a path, or a path that goes back out as text, goes through these.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace glyphery {

inline std::filesystem::path path_from_utf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8_of(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace glyphery
