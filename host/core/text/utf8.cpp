/*
 * Converts between UTF-8 bytes and code points. Both is_valid_utf8 and decode_utf8 step through
 * the text with decode_utf8_at, moving on by the size it returns and stopping at the first invalid
 * character, so the strict rules live in one place. encode_utf8 goes the other way, one
 * append_utf8 per code.
 */
#include "core/text/utf8.h"

namespace glyphery {

// `pos` must be below text.size(), as the lead byte is read unchecked. For E2 82 AC the lead gives
// length 3 and code 2; the next bytes make it 0x82, then 0x20AC.
Utf8Character decode_utf8_at(std::string_view text, std::size_t pos) {
  constexpr Utf8Character kInvalid{0xFFFD, 1, false};
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {lead, 1, true};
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
    // A continuation byte (80 to BF) in lead position ends here, as do F8 and above.
    return kInvalid;
  }
  if (pos + length > text.size()) return kInvalid;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return kInvalid;
    code = (code << 6) | (next & 0x3F);
  }
  // `minimum` catches overlong forms: C0 80 decodes to 0, below 0x80. Leads F5 to F7 pass the mask
  // above and are stopped by the upper limit.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kInvalid;
  return {code, length, true};
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    const auto character = decode_utf8_at(text, pos);
    if (!character.valid) return false;
    pos += character.size;
  }
  return true;
}

// Expects a valid code point, as the value only selects the length. U+1F600 takes the last branch
// and gives F0 9F 98 80.
void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

std::optional<std::u32string> decode_utf8(std::string_view text) {
  std::u32string codes;
  // Each code takes at least one byte, so this is enough for the whole text.
  codes.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const auto character = decode_utf8_at(text, pos);
    if (!character.valid) return std::nullopt;
    codes.push_back(character.code);
    pos += character.size;
  }
  return codes;
}

std::string encode_utf8(std::u32string_view codes) {
  std::string text;
  text.reserve(codes.size() * 3);
  for (char32_t code : codes) append_utf8(text, code);
  return text;
}

}  // namespace glyphery
