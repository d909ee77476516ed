// A run driven by automation (GLYPHERY_AUTOMATION=1, the real-app tests) may point the interface at
// servers of its own: GLYPHERY_TEST_ENDPOINTS holds a JSON object with some of the endpoint
// addresses, which replace the built-in ones in the page for that run. Without automation the
// variable is ignored, so a user's window always talks to the addresses it was built with; the
// host's own download check keeps the built-in hosts either way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace glyphery {

inline constexpr const char* kTestEndpointsVariable = "GLYPHERY_TEST_ENDPOINTS";

// The global the page reads its replacement addresses from (ui/endpoints.ts).
inline constexpr std::string_view kTestEndpointsGlobal = "__glypheryEndpoints";

struct TestEndpointsChoice {
  std::optional<std::string> script;  // a user script for the interface's document start
  std::optional<std::string> error;   // the value was refused: why
};

// What a run does with the variable's `value` (nothing when unset): neither member set means the
// built-in addresses; an error when the value is not a JSON object of known endpoint names with
// http(s) addresses.
TestEndpointsChoice test_endpoints_choice(bool automation, std::optional<std::string_view> value);

}  // namespace glyphery
