// Dotted numeric versions ("0.10.0"), compared part by part as numbers so that 0.10.0 > 0.9.0.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace glyphery::services {

using Version = std::vector<uint32_t>;

// One to four dot-separated decimal parts, an optional leading "v"; nullopt for anything else.
std::optional<Version> parse_version(std::string_view text);

// Negative, zero or positive as a is older than, equal to or newer than b; missing parts count
// as zero (1.2 == 1.2.0).
int compare_versions(const Version& a, const Version& b);

}  // namespace glyphery::services
