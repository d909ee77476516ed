/*
 * Checks how `test_endpoints_choice` turns an automation flag and an optional JSON text into a
 * script for the page, an error, or neither. The tests cover one outcome each: silence when the
 * feature does not apply, a script without an error for good addresses, and an error without a
 * script for bad ones.
 */
#include "core/shell/test_endpoints.h"

#include <gtest/gtest.h>

namespace glyphery {
namespace {

// Holds one http and one https address, so both schemes are covered where it is accepted.
constexpr std::string_view kGood =
    R"({"updateServiceBaseUrl":"http://127.0.0.1:40001","gifImageHost":"https://127.0.0.1:40002"})";

TEST(TestEndpoints, IgnoredWithoutAutomationOrWithoutAValue) {
  // Without automation even "not json" gives no error, because the value must not matter at all
  // then. With automation, an absent value is equally quiet.
  for (const auto& [automation, value] : {std::pair<bool, std::optional<std::string_view>>{false, kGood},
                                          {false, std::string_view("not json")},
                                          {true, std::nullopt}}) {
    const TestEndpointsChoice choice = test_endpoints_choice(automation, value);
    EXPECT_FALSE(choice.script) << automation;
    EXPECT_FALSE(choice.error) << automation;
  }
}

TEST(TestEndpoints, UnderAutomationTheAddressesReachThePageAsAFrozenGlobal) {
  const TestEndpointsChoice choice = test_endpoints_choice(true, kGood);
  ASSERT_TRUE(choice.script);
  EXPECT_FALSE(choice.error);
  EXPECT_NE(choice.script->find("Object.defineProperty(window, '__glypheryEndpoints'"), std::string::npos);
  EXPECT_NE(choice.script->find("Object.freeze("), std::string::npos);
  EXPECT_NE(choice.script->find(R"("updateServiceBaseUrl":"http://127.0.0.1:40001")"), std::string::npos);
  EXPECT_NE(choice.script->find(R"("gifImageHost":"https://127.0.0.1:40002")"), std::string::npos);
}

TEST(TestEndpoints, RefusesValuesThatAreNotKnownWebAddresses) {
  const struct {
    std::string_view value;
    std::string_view error;
  } cases[] = {
      {"not json", "GLYPHERY_TEST_ENDPOINTS is not a JSON object"},
      {R"(["http://127.0.0.1:1"])", "GLYPHERY_TEST_ENDPOINTS is not a JSON object"},
      {R"({"updateServiceBaseURL":"http://127.0.0.1:1"})",
       "GLYPHERY_TEST_ENDPOINTS: unknown endpoint updateServiceBaseURL"},
      {R"({"previewHost":"file:///etc"})", "GLYPHERY_TEST_ENDPOINTS: previewHost must be an http(s) address"},
      {R"j({"previewHost":"javascript:alert(1)"})j", "GLYPHERY_TEST_ENDPOINTS: previewHost must be an http(s) address"},
      {R"({"gifImageHost":18632})", "GLYPHERY_TEST_ENDPOINTS: gifImageHost must be an http(s) address"},
      {R"({"gifImageHost":"https://"})", "GLYPHERY_TEST_ENDPOINTS: gifImageHost must be an http(s) address"},
  };
  for (const auto& c : cases) {
    const TestEndpointsChoice choice = test_endpoints_choice(true, c.value);
    EXPECT_FALSE(choice.script) << c.value;
    // A missing error becomes an empty string, so it shows up as a mismatch instead of an access
    // to an empty optional.
    EXPECT_EQ(choice.error.value_or(""), c.error) << c.value;
  }
}

}  // namespace
}  // namespace glyphery
