/*
 * Pins down which version texts parse into numbers and how two parsed versions are ordered. The
 * ordering tests get their inputs from the parser, so a parsing failure breaks them too.
 */
#include "version.h"

#include <gtest/gtest.h>

#include <string>

namespace glyphery::services {
namespace {

TEST(Version, ParsesDottedNumbers) {
  EXPECT_EQ(parse_version("0.1.1"), (Version{0, 1, 1}));
  EXPECT_EQ(parse_version("v2.10"), (Version{2, 10}));
  EXPECT_EQ(parse_version("1.2.3.4"), (Version{1, 2, 3, 4}));
  EXPECT_EQ(parse_version("007.0.1"), (Version{7, 0, 1}));
}

TEST(Version, RejectsMalformedText) {
  // Four parts parse above, but five are refused here, as is a ten-digit part.
  for (const char* text :
       {"", "v", "abc", "1.", ".1", "1..2", "1.2.x", "1.2.3-beta", " 1.2", "1.2.3.4.5", "1234567890.0", "-1.0", "1,2"})
    EXPECT_FALSE(parse_version(text).has_value()) << text;
}

struct Comparison {
  std::string older;
  std::string newer;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Comparison.
void PrintTo(const Comparison& c, std::ostream* out) { *out << c.older << " < " << c.newer; }

class VersionOrder : public ::testing::TestWithParam<Comparison> {};

TEST_P(VersionOrder, ComparesPartByPartAsNumbers) {
  const Version older = parse_version(GetParam().older).value();
  const Version newer = parse_version(GetParam().newer).value();
  // Checking both directions catches a comparison that ignores argument order.
  EXPECT_LT(compare_versions(older, newer), 0);
  EXPECT_GT(compare_versions(newer, older), 0);
}

// As text "0.10.0" sorts before "0.9.0"; as numbers 10 beats 9.
INSTANTIATE_TEST_SUITE_P(Table, VersionOrder,
                         ::testing::Values(Comparison{"0.9.0", "0.10.0"}, Comparison{"0.1.1", "0.2.0"},
                                           Comparison{"0.1.1", "0.1.2"}, Comparison{"1.9.9", "2.0.0"},
                                           Comparison{"1.2", "1.2.1"}, Comparison{"0.1.9", "0.1.10"},
                                           Comparison{"9.0.0", "10.0.0"}));

TEST(Version, MissingPartsCountAsZero) {
  EXPECT_EQ(compare_versions(parse_version("1.2").value(), parse_version("1.2.0").value()), 0);
  EXPECT_EQ(compare_versions(parse_version("v0.1.1").value(), parse_version("0.1.1").value()), 0);
}

}  // namespace
}  // namespace glyphery::services
