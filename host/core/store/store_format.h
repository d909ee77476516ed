// The store file's text: one JSON object, pretty-printed with two spaces, ": " after names,
// non-ASCII text as is, "[]"/"{}" for empty containers and no final line break. Members keep
// their order (first insertion, or the order read from the file), so rewriting a file moves
// nothing that was already there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace glyphery {

// The store's memory copy and its values: an object whose members keep their order.
using StoreValue = nlohmann::ordered_json;

// The file text of `contents` (an object).
std::string format_store(const StoreValue& contents);

// The object in `text`; none when it is not valid JSON, not an object, or nested deeper than
// kMaxJsonNesting.
std::optional<StoreValue> parse_store(std::string_view text);

}  // namespace glyphery
