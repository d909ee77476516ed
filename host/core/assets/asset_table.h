// The interface files compiled into the executable, and how a request to the interface
// origin is answered from them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace glyphery {

struct AssetEntry {
  std::string_view key;                   // path as served, e.g. "/index.html"
  std::span<const unsigned char> stored;  // one Brotli stream
};

// The table generated from the built interface (linked from glyphery_assets).
std::span<const AssetEntry> embedded_assets();

struct AssetResponse {
  std::string content_type;
  std::string body;
};

std::optional<std::string> brotli_decompress(std::span<const unsigned char> stored);

// Content type by the key's extension; the entry document's type for anything else.
std::string_view content_type_for(std::string_view key);

// Path of a request URL without query or fragment ("/a?b#c" -> "/a").
std::string_view request_path(std::string_view path_and_more);

// "/" and "/index.html" give the entry document; other paths their entry; unknown paths and
// entries that fail to decompress give the entry document as "text/html".
AssetResponse serve_asset(std::span<const AssetEntry> table, std::string_view path);

}  // namespace glyphery
