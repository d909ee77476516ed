/*
 * Runs pattern and key pairs through key_matches, where "*" stands for any run of characters,
 * slashes and the empty run included, and "?" for exactly one.
 */
#include <gtest/gtest.h>

#include "core/assets/key_pattern.h"

namespace glyphery {
namespace {

// The pattern must cover the whole key: "*a*b" fails on "/xaxxbx" because the final "x" is left
// over, while "*a*b*" takes it.
TEST(KeyMatches, WildcardsOverAssetKeys) {
  struct Case {
    const char* pattern;
    const char* key;
    bool matches;
  } cases[] = {
      {"/fonts/*-colr.woff2", "/fonts/emoji-fallback-colr.woff2", true},
      {"/fonts/*-colr.woff2", "/fonts/emoji-fallback-svg.woff2", false},
      {"*-svg.woff2", "/fonts/emoji-fallback-svg.woff2", true},
      {"*-svg.woff2", "/fonts/emoji-fallback-svg.woff2.map", false},
      {"*.js", "/assets/index-abc.js", true},
      {"/assets/index-???.js", "/assets/index-abc.js", true},
      {"/assets/index-???.js", "/assets/index-abcd.js", false},
      {"*a*b*", "/xaxxbx", true},
      {"*a*b", "/xaxxbx", false},
      {"/index.html", "/index.html", true},
      {"/index.html", "/index.htm", false},
      {"*", "", true},
      {"", "/index.html", false},
  };
  for (const auto& c : cases) EXPECT_EQ(key_matches(c.pattern, c.key), c.matches) << c.pattern << " " << c.key;
}

}  // namespace
}  // namespace glyphery
