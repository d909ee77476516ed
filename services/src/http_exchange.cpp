/*
 * Looks up query values and headers, returning nullopt for a missing name so that callers can tell
 * it from an empty value.
 */
#include "http_exchange.h"

#include "characters.h"

namespace glyphery::services {

std::optional<std::string> HttpRequest::query_value(const std::string& name) const {
  for (const auto& [key, value] : query)
    if (key == name) return value;
  return std::nullopt;
}

std::optional<std::string> HttpRequest::header(const std::string& lower_name) const {
  // The caller must pass a lower-case name; nothing is folded here.
  auto found = headers.find(lower_name);
  if (found == headers.end()) return std::nullopt;
  return found->second;
}

std::optional<std::string> HttpResponse::header(const std::string& name) const {
  const std::string wanted = ascii_lower(name);
  for (const auto& [key, value] : headers)
    if (ascii_lower(key) == wanted) return value;
  return std::nullopt;
}

}  // namespace glyphery::services
