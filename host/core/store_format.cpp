#include "core/store_format.h"

namespace glyphery {

std::string format_store(const StoreValue& contents) {
  // Strings that are not valid UTF-8 cannot come from a parsed message or file, but a bad one
  // must not make the whole save throw: it is written with replacement characters.
  return contents.dump(2, ' ', /*ensure_ascii=*/false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<StoreValue> parse_store(std::string_view text) {
  StoreValue parsed = StoreValue::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

}  // namespace glyphery
