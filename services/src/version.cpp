/*
 * Parses dotted version text into a list of numbers and compares two such lists. Parsing
 * alternates between a run of digits and a dot until the text ends, and refuses whatever breaks
 * that pattern.
 */
#include "version.h"

#include <algorithm>

namespace glyphery::services {

std::optional<Version> parse_version(std::string_view text) {
  if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) text.remove_prefix(1);
  Version parts;
  size_t i = 0;
  while (true) {
    size_t digits = 0;
    uint64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value = value * 10 + static_cast<uint64_t>(text[i] - '0');
      ++digits;
      ++i;
      if (digits > 9) return std::nullopt;  // keeps every part within 32 bits
    }
    // Catches empty text and empty parts, as in "1..2" or "1.".
    if (digits == 0) return std::nullopt;
    parts.push_back(static_cast<uint32_t>(value));
    // The part is already stored, so this refuses the fifth one.
    if (parts.size() > 4) return std::nullopt;
    if (i == text.size()) return parts;
    if (text[i] != '.') return std::nullopt;
    ++i;
  }
}

int compare_versions(const Version& a, const Version& b) {
  const size_t n = std::max(a.size(), b.size());
  for (size_t k = 0; k < n; ++k) {
    const uint32_t x = k < a.size() ? a[k] : 0;
    const uint32_t y = k < b.size() ? b[k] : 0;
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

}  // namespace glyphery::services
