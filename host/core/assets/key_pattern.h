// Shell-style patterns over asset keys, for the packer's --skip option: '*' stands for any run of
// characters ('/' included), '?' for one character; everything else matches itself.
#pragma once

#include <cstddef>
#include <string_view>

namespace glyphery {

// Header-only: the packer is built for the build machine without the core library.
inline bool key_matches(std::string_view pattern, std::string_view key) {
  size_t p = 0, k = 0;
  // Where the last '*' was and the key position it has swallowed up to, to backtrack to.
  size_t star = std::string_view::npos, star_key = 0;
  while (k < key.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == key[k])) {
      ++p;
      ++k;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_key = k;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      k = ++star_key;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace glyphery
