// UTF-8 decoding and encoding, strict (no overlong forms, no surrogates, nothing above
// U+10FFFF): for the host's few places that read text byte by byte, and for the services, which
// work on code points so that they never split a character. Its own small library, glyphery_text.
#pragma once

#include <cstddef>
#include <optional>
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

// The code points of `text`; nullopt when any of it is not valid UTF-8.
std::optional<std::u32string> decode_utf8(std::string_view text);
std::string encode_utf8(std::u32string_view codes);

}  // namespace glyphery
