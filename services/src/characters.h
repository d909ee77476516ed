// Character classes the decorator and the lexicon work with, on code points (the UTF-8 codec is
// host/core/text/utf8.h, shared with the host).
#pragma once

#include <string>
#include <string_view>

namespace glyphery::services {

// Han ideographs: the characters Chinese words are made of.
bool is_han(char32_t c);
bool is_ascii_letter(char32_t c);
bool is_ascii_digit(char32_t c);
char32_t ascii_lower(char32_t c);
std::string ascii_lower(std::string_view text);

}  // namespace glyphery::services
