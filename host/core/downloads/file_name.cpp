/*
 * Decodes the requested name into whole characters first, so that trimming and replacement work
 * per character and not per byte, then rebuilds it as plain ASCII.
 */
#include "core/downloads/file_name.h"

#include <cstdint>
#include <vector>

#include "core/text/utf8.h"

namespace glyphery {
namespace {

// The Unicode White_Space property.
bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_kept(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

}  // namespace

std::string clean_download_file_name(std::string_view requested) {
  std::vector<Utf8Character> characters;
  // Every decoded character, an invalid byte included, must report a size of at least 1, or this
  // loop would not end.
  for (std::size_t pos = 0; pos < requested.size();) {
    characters.push_back(decode_utf8_at(requested, pos));
    pos += characters.back().size;
  }
  std::size_t first = 0;
  std::size_t last = characters.size();
  while (first < last && is_unicode_white_space(characters[first].code)) ++first;
  while (last > first && is_unicode_white_space(characters[last - 1].code)) --last;

  std::string cleaned;
  for (std::size_t i = first; i < last; ++i) {
    // The narrowing cast loses nothing, because is_kept admits ASCII only. For example " a/é.gif "
    // becomes "a__.gif".
    cleaned.push_back(is_kept(characters[i].code) ? static_cast<char>(characters[i].code) : '_');
  }
  // Reached for an empty or all-blank request; "///" gives "___" instead.
  if (cleaned.empty()) return std::string(kFallbackDownloadFileName);
  return cleaned;
}

}  // namespace glyphery
