/*
 * Checks the endpoint override for an automated run and turns it into a script that defines a
 * global on the page. One unknown name or bad address refuses the whole value, so a run never gets
 * part of its overrides.
 */
#include "core/shell/test_endpoints.h"

#include <array>
#include <nlohmann/json.hpp>

namespace glyphery {

namespace {

constexpr std::array<std::string_view, 5> kEndpointNames = {"updateServiceBaseUrl", "optimizerWebhookUrl",
                                                            "previewHost", "animatedEmojiHost", "gifImageHost"};

bool is_known_name(std::string_view name) {
  for (std::string_view known : kEndpointNames)
    if (name == known) return true;
  return false;
}

bool is_web_address(std::string_view text) {
  return (text.starts_with("http://") && text.size() > 7) || (text.starts_with("https://") && text.size() > 8);
}

}  // namespace

TestEndpointsChoice test_endpoints_choice(bool automation, std::optional<std::string_view> value) {
  if (!automation || !value) return {};
  // With exceptions off, bad JSON gives a discarded value, which is_object() rejects too.
  const nlohmann::json parsed = nlohmann::json::parse(*value, nullptr, false);
  if (!parsed.is_object()) return {std::nullopt, std::string(kTestEndpointsVariable) + " is not a JSON object"};
  for (const auto& [name, address] : parsed.items()) {
    if (!is_known_name(name)) return {std::nullopt, std::string(kTestEndpointsVariable) + ": unknown endpoint " + name};
    // The type is tested first, because reading a non-string as a string throws.
    if (!address.is_string() || !is_web_address(address.get<std::string>()))
      return {std::nullopt, std::string(kTestEndpointsVariable) + ": " + name + " must be an http(s) address"};
  }
  // Frozen and fixed, before any page script runs.
  return {"Object.defineProperty(window, '" + std::string(kTestEndpointsGlobal) + "', { value: Object.freeze(" +
              parsed.dump() + "), writable: false, configurable: false });",
          std::nullopt};
}

}  // namespace glyphery
