#include "core/downloads/file_name.h"

#include <cstdint>
#include <vector>

namespace glyphery {
namespace {

struct Character {
  char32_t code;     // U+FFFD stands in for an invalid byte
  std::size_t size;  // bytes it takes in the input
};

// Decodes one UTF-8 character; an invalid or truncated sequence yields one byte.
Character decode_at(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return {0xFFFD, 1};
  }
  if (pos + length > text.size()) return {0xFFFD, 1};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return {0xFFFD, 1};
    code = (code << 6) | (next & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {0xFFFD, 1};
  return {code, length};
}

// The Unicode White_Space property.
bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_kept(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

}  // namespace

std::string clean_download_file_name(std::string_view requested) {
  std::vector<Character> characters;
  for (std::size_t pos = 0; pos < requested.size();) {
    characters.push_back(decode_at(requested, pos));
    pos += characters.back().size;
  }
  std::size_t first = 0;
  std::size_t last = characters.size();
  while (first < last && is_unicode_white_space(characters[first].code)) ++first;
  while (last > first && is_unicode_white_space(characters[last - 1].code)) --last;

  std::string cleaned;
  for (std::size_t i = first; i < last; ++i) {
    cleaned.push_back(is_kept(characters[i].code) ? static_cast<char>(characters[i].code) : '_');
  }
  if (cleaned.empty()) return std::string(kFallbackDownloadFileName);
  return cleaned;
}

}  // namespace glyphery
