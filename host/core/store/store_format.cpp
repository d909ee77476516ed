#include "core/store/store_format.h"

#include "core/channel/json_nesting.h"

namespace glyphery {

std::string format_store(const StoreValue& contents) {
  // Strings that are not valid UTF-8 cannot come from a parsed message or file, but a bad one
  // must not make the whole save throw: it is written with replacement characters.
  return contents.dump(2, ' ', /*ensure_ascii=*/false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<StoreValue> parse_store(std::string_view text) {
  // A file nested deeper than the channel lets a value be is not one this program wrote; kept
  // in memory it would be rewritten at quadratic size, or overflow the stack on the next copy.
  if (json_nesting_exceeds(text)) return std::nullopt;
  StoreValue parsed = StoreValue::parse(text, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
  return parsed;
}

}  // namespace glyphery
