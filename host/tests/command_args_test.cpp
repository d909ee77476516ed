/*
 * Reads single arguments out of JSON through CommandArgs and compares what comes back, value or
 * failure. The same faulty inputs go through all three wordings, so each row shows one fault in
 * three texts. The helpers fold success and failure into one comparable result.
 */
#include "core/channel/command_args.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace glyphery {
namespace {

// Gives an empty string on success, so a row that wrongly succeeds fails the comparison with its
// expected text.
std::string error_of(const Argument<std::string>& argument) {
  return argument ? "" : argument.failure().value.get<std::string>();
}

TEST(CommandArgs, FindsTheSameFaultsForEveryCommandAndWordsThemAsItsCallersKnow) {
  const std::string prefix = "invalid args `text` for command `write`: ";
  const struct {
    const char* what;
    Json args;
    // Here null counts as missing, like an absent key, and a present value of another type is
    // invalid_text; the decoding text instead calls null a wrong type.
    std::string short_code;
    std::string decoding;
    std::string must_be;
  } cases[] = {
      {"absent", Json::object(), "missing_text", prefix + "command write missing required key text",
       "text_must_be_a_string"},
      {"null",
       {{"text", nullptr}},
       "missing_text",
       prefix + "invalid type: null, expected a string",
       "text_must_be_a_string"},
      {"number",
       {{"text", 7}},
       "invalid_text",
       prefix + "invalid type: number, expected a string",
       "text_must_be_a_string"},
      {"object",
       {{"text", {{"href", "x"}}}},
       "invalid_text",
       prefix + "invalid type: object, expected a string",
       "text_must_be_a_string"},
      {"arguments not an object", Json::array({"text"}), "invalid_args",
       prefix + "command write missing required key text", "text_must_be_a_string"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(CommandArgs("write", c.args, ArgumentWording::short_codes).string("text")), c.short_code)
        << c.what;
    EXPECT_EQ(error_of(CommandArgs("write", c.args, ArgumentWording::decoding_message).string("text")), c.decoding)
        << c.what;
    EXPECT_EQ(error_of(CommandArgs("write", c.args, ArgumentWording::must_be).string("text")), c.must_be) << c.what;
  }

  const auto text = CommandArgs("write", {{"text", "😀"}, {"extra", 1}}, ArgumentWording::must_be).string("text");
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "😀");
}

TEST(CommandArgs, ReadsWholeNumbersWithinTheirRange) {
  // Held in 64 bits so that kMax + 1 below is 4294967296; in 32 bits it would wrap to 0, a valid
  // rid.
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  auto read = [](const Json& rid) {
    const auto value = CommandArgs("get", {{"rid", rid}}, ArgumentWording::short_codes).whole_number("rid", kMax);
    return value ? Json(*value) : Json(value.failure().value);
  };
  EXPECT_EQ(read(0), 0);
  EXPECT_EQ(read(kMax), kMax);
  EXPECT_EQ(read(std::int64_t{7}), 7) << "a built message may hold a signed number";
  // Digits in a string and a one-element array are refused, not converted.
  for (const Json& bad : {Json(kMax + 1), Json(-1), Json(1.5), Json(1e300), Json("1"), Json::array({1})}) {
    EXPECT_EQ(read(bad), "invalid_rid") << bad.dump();
  }
  EXPECT_EQ(read(nullptr), "missing_rid");
}

TEST(CommandArgs, TakesAnyValueNullIncludedAndWordsARefusal) {
  const CommandArgs args("set", {{"value", nullptr}, {"path", "../x"}}, ArgumentWording::short_codes);
  const auto value = args.value("value");
  ASSERT_TRUE(value);
  // Unlike string, value accepts a null that is present; an absent key still fails.
  EXPECT_TRUE(value->is_null());
  EXPECT_EQ(args.value("other").failure().value, "missing_other");
  // refused words a failure without judging the argument: path holds a string, and url below is
  // not even present.
  EXPECT_EQ(args.refused("path"), "invalid_path");
  EXPECT_EQ(CommandArgs("open", Json::object(), ArgumentWording::decoding_message).refused("url"),
            "invalid args `url` for command `open`: invalid value");
}

}  // namespace
}  // namespace glyphery
