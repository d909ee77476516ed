/*
 * Answers a request path from a table of Brotli-compressed files. serve_asset strips the query and
 * fragment, finds the key by exact match and decompresses the entry anew on each request. When
 * either step fails it tries the entry document, and if that fails too the body is empty.
 */
#include "core/assets/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>

namespace glyphery {

namespace {

constexpr std::string_view kEntryDocument = "/index.html";
constexpr std::string_view kHtml = "text/html";

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Scans linearly, so the first of duplicate keys wins; the pointer refers into the table's own
// storage.
const AssetEntry* find_entry(std::span<const AssetEntry> table, std::string_view key) {
  auto it = std::find_if(table.begin(), table.end(), [&](const AssetEntry& e) { return e.key == key; });
  return it == table.end() ? nullptr : &*it;
}

}  // namespace

std::optional<std::string> brotli_decompress(std::span<const unsigned char> stored) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::string out;
  size_t available_in = stored.size();
  const uint8_t* next_in = stored.data();
  BrotliDecoderResult result;
  do {
    uint8_t buffer[64 * 1024];
    size_t available_out = sizeof buffer;
    uint8_t* next_out = buffer;
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, nullptr);
    // What the decoder left unused is subtracted, so a 150 KiB file is appended as 64, 64 and 22
    // KiB.
    out.append(reinterpret_cast<char*>(buffer), sizeof buffer - available_out);
  } while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  // Freed before the result is judged, so both returns below release it. Empty or truncated input
  // ends the loop asking for more input and is refused.
  BrotliDecoderDestroyInstance(state);
  // Trailing bytes after a finished stream also make it unusable.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || available_in != 0) return std::nullopt;
  return out;
}

std::string_view content_type_for(std::string_view key) {
  if (ends_with(key, ".js")) return "text/javascript";
  if (ends_with(key, ".css")) return "text/css";
  if (ends_with(key, ".json")) return "application/json";
  if (ends_with(key, ".woff2")) return "font/woff2";
  if (ends_with(key, ".png")) return "image/png";
  // The licence texts; fetch's text() reads them as UTF-8 whatever the header says.
  if (ends_with(key, ".txt")) return "text/plain; charset=utf-8";
  return kHtml;
}

// Without '?' or '#' the search gives npos, and substr keeps the whole path.
std::string_view request_path(std::string_view path) { return path.substr(0, path.find_first_of("?#")); }

AssetResponse serve_asset(std::span<const AssetEntry> table, std::string_view path) {
  path = request_path(path);
  const std::string_view key = (path == "/" || path.empty()) ? kEntryDocument : path;
  if (const AssetEntry* entry = find_entry(table, key)) {
    if (auto body = brotli_decompress(entry->stored)) {
      return {std::string(content_type_for(key)), std::move(*body)};
    }
  }
  // Skipped when the entry document itself has just failed, as a second try would fail alike.
  if (key != kEntryDocument) {
    if (const AssetEntry* entry = find_entry(table, kEntryDocument)) {
      if (auto body = brotli_decompress(entry->stored)) return {std::string(kHtml), std::move(*body)};
    }
  }
  return {std::string(kHtml), {}};
}

}  // namespace glyphery
