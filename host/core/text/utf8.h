// UTF-8 decoding and encoding for the few places the host reads text byte by byte.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace glyphery {

struct Utf8Character {
  char32_t code;     // U+FFFD stands in for an invalid byte
  std::size_t size;  // bytes it takes in the input
  bool valid;
};

// Decodes the character at `pos`; an invalid, overlong, surrogate or truncated sequence
// yields one invalid byte, so a caller can always step forward.
Utf8Character decode_utf8_at(std::string_view text, std::size_t pos);

bool is_valid_utf8(std::string_view text);

void append_utf8(std::string& out, char32_t code);

}  // namespace glyphery
