// Code-point level helpers: the decorator works on code points so that it can never split a
// character of the user's text, and limits are counted in characters, not bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace glyphery::services {

// Decodes strict UTF-8 (no overlongs, no surrogates); nullopt for anything else.
std::optional<std::u32string> decode_utf8(std::string_view bytes);
std::string encode_utf8(std::u32string_view text);

// Han ideographs: the characters Chinese words are made of.
bool is_han(char32_t c);
bool is_ascii_letter(char32_t c);
bool is_ascii_digit(char32_t c);
char32_t ascii_lower(char32_t c);
std::string ascii_lower(std::string_view text);

}  // namespace glyphery::services
