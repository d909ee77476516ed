/*
 * Fixes the exact text that format_store writes and the input that parse_store accepts. Output is
 * compared as whole strings, so the two-space indent, the member order and the lack of a final
 * newline are part of the contract. The round-trip test joins the two functions, and the last test
 * lists input that parse_store turns down with an empty result.
 */
#include "core/store/store_format.h"

#include <gtest/gtest.h>

namespace glyphery {
namespace {

TEST(StoreFormat, WritesTheDocumentedLayout) {
  // Members come out in the order they were added: sorting would move "featureVisibility" ahead of
  // "recentEmojis".
  StoreValue contents = StoreValue::object();
  contents["favorites"] = StoreValue::array({"1F44B"});
  contents["recentEmojis"] = StoreValue::array({"2764", "1F600"});
  contents["featureVisibility"] = StoreValue::parse(R"({"recent": true, "favorites": true, "optimizer": false})");

  const std::string expected =
      "{\n"
      "  \"favorites\": [\n"
      "    \"1F44B\"\n"
      "  ],\n"
      "  \"recentEmojis\": [\n"
      "    \"2764\",\n"
      "    \"1F600\"\n"
      "  ],\n"
      "  \"featureVisibility\": {\n"
      "    \"recent\": true,\n"
      "    \"favorites\": true,\n"
      "    \"optimizer\": false\n"
      "  }\n"
      "}";
  EXPECT_EQ(format_store(contents), expected);
}

TEST(StoreFormat, EmptyContainersNonAsciiAndNumbers) {
  StoreValue contents = StoreValue::object();
  contents["favorites"] = StoreValue::array();
  contents["featureVisibility"] = StoreValue::object();
  contents["optimizerHistory"] =
      StoreValue::array({StoreValue::parse(R"({"input": "早上好", "output": "早上好☀️😀"})")});
  contents["emojiSize"] = 31.5;
  contents["size"] = 40;

  const std::string expected =
      "{\n"
      "  \"favorites\": [],\n"
      "  \"featureVisibility\": {},\n"
      "  \"optimizerHistory\": [\n"
      "    {\n"
      "      \"input\": \"早上好\",\n"
      "      \"output\": \"早上好☀️😀\"\n"
      "    }\n"
      "  ],\n"
      "  \"emojiSize\": 31.5,\n"
      "  \"size\": 40\n"
      "}";
  EXPECT_EQ(format_store(contents), expected);
  EXPECT_EQ(format_store(StoreValue::object()), "{}");
}

TEST(StoreFormat, ParseKeepsMemberOrderAndRoundTrips) {
  // Both levels are in reverse alphabetical order, so a parser that sorted its members would fail
  // the comparison.
  const std::string text = "{\n  \"zeta\": 1,\n  \"alpha\": {\n    \"b\": 2,\n    \"a\": 1\n  }\n}";
  auto parsed = parse_store(text);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(format_store(*parsed), text);
}

TEST(StoreFormat, RefusesAnythingButAnObject) {
  // Some of these are valid JSON but not objects, such as "42" and "null"; others are cut off,
  // carry trailing text, hold a byte that is not UTF-8 or use single quotes.
  for (const std::string text :
       {"", "{", "[1, 2]", "null", "\"text\"", "42", "{\"a\": 1} trailing", "{\"a\": \"\xff\"}", "{'a': 1}"}) {
    EXPECT_FALSE(parse_store(text)) << text;
  }
  EXPECT_TRUE(parse_store(" {} "));
  EXPECT_TRUE(parse_store("\xEF\xBB\xBF{\"a\": 1}"));  // a byte-order mark is tolerated
}

}  // namespace
}  // namespace glyphery
