/*
 * Checks which emoji decorate adds to a text, where it puts them and when it holds back. Some
 * tests use the catalogue lexicon and others the fixture lexicon, so an expected output holds only
 * for the lexicon named in its call. The parameterised suite checks general properties on a table
 * of sentences, while the single tests pin down particular rules.
 */
#include "decorator.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/text/utf8.h"
#include "test_support.h"

namespace glyphery::services {
namespace {

using testing::catalogue_lexicon;
using testing::fixture_lexicon;
using testing::without_additions;

// Counts matches that do not overlap. part must not be empty, as the search moves on by its
// length.
size_t occurrences(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

struct Example {
  std::string input;
  std::string expected_emoji;
};

// GoogleTest finds this by argument-dependent lookup to print a failing case, so it has to stay in
// Example's namespace.
void PrintTo(const Example& example, std::ostream* out) { *out << example.input << " " << example.expected_emoji; }

class CatalogueDecoration : public ::testing::TestWithParam<Example> {};

TEST_P(CatalogueDecoration, AddsAFittingEmojiAndKeepsTheWords) {
  const Example& example = GetParam();
  const Decoration decoration = decorate(example.input, catalogue_lexicon());

  EXPECT_NE(decoration.text.find(example.expected_emoji), std::string::npos) << decoration.text;
  EXPECT_FALSE(decoration.insertions.empty());
  // Taking the insertions out again must give back the input, which shows that no word was altered
  // or dropped.
  EXPECT_EQ(without_additions(decoration), example.input) << decoration.text;
  EXPECT_EQ(decorate(example.input, catalogue_lexicon()).text, decoration.text) << "not deterministic";

  // Only base emoji: no skin tone modifiers and no regional-indicator flags.
  const auto added = decode_utf8(decoration.text).value();
  for (char32_t c : added) {
    EXPECT_FALSE(c >= 0x1F3FB && c <= 0x1F3FF) << decoration.text;
    EXPECT_FALSE(c >= 0x1F1E6 && c <= 0x1F1FF) << decoration.text;
  }
}

// The first sentence appears twice because each case looks for one emoji and this text should get
// both.
INSTANTIATE_TEST_SUITE_P(EverydaySentences, CatalogueDecoration,
                         ::testing::Values(Example{"今天天气很好，我们去公园散步吧", "🏞️"},
                                           Example{"今天天气很好，我们去公园散步吧", "☀️"},
                                           Example{"下雨了，记得带伞", "☂️"},
                                           Example{"生日快乐！祝你天天开心", "🎂"}, Example{"晚上一起喝咖啡吗？", "☕"},
                                           Example{"我的猫咪今天好可爱", "🐱"}, Example{"I love coffee and pizza", "🍕"},
                                           Example{"Good morning, let's go for a walk in the park", "🌅"},
                                           Example{"The cats and dogs are sleeping", "🐈"},
                                           Example{"We ate ice cream at the beach", "🍨"},
                                           Example{"周末和朋友一起去看电影", "👫"}));

TEST(Decoration, PlacesTheEmojiRightAfterTheWordItFits) {
  const Decoration english = decorate("I love coffee and pizza", catalogue_lexicon());
  ASSERT_FALSE(english.insertions.empty());
  // The offset counts from the start of the input, here its full 23 bytes, not from a position in
  // the decorated text.
  EXPECT_EQ(english.insertions.back().offset, std::string("I love coffee and pizza").size());
  EXPECT_EQ(english.insertions.back().text, " 🍕");
  EXPECT_NE(decorate("下雨了，记得带伞", catalogue_lexicon()).text.find("带伞☂️"), std::string::npos);
}

// With no matching word, one closing emoji is added: directly after Chinese, after a space in
// Latin text, a different one for the question, and before trailing spaces, which are kept.
TEST(Decoration, TextWithNothingToMatchGetsAClosingEmoji) {
  EXPECT_EQ(decorate("这是一个测试", catalogue_lexicon()).text, "这是一个测试✨");
  EXPECT_EQ(decorate("Is it so?", catalogue_lexicon()).text, "Is it so? 🤔");
  EXPECT_EQ(decorate("qqq xxq  ", catalogue_lexicon()).text, "qqq xxq ✨  ");
}

TEST(Decoration, CommonWordsThatOnlyLookLikeEmojiWordsStayBare) {
  // "马上" is "at once", not a horse; "周末" is listed for jeans in the catalogue.
  EXPECT_EQ(decorate("周末见", catalogue_lexicon()).text, "周末见✨");
  EXPECT_EQ(occurrences(decorate("我马上来", catalogue_lexicon()).text, "🐎"), 0u);
}

// Both inputs also contain the shorter word for dog, which the fixture lexicon knows as well; the
// longer match must win.
TEST(Decoration, TakesTheLongestWordFirst) {
  EXPECT_EQ(decorate("我吃热狗", fixture_lexicon()).text, "我吃热狗🌭");
  EXPECT_EQ(decorate("I ate a hot dog", fixture_lexicon()).text, "I ate a hot dog 🌭");
}

TEST(Decoration, NeverUsesFlagsOrSkinComponents) {
  for (const char* text : {"中国", "china", "肤色", "light skin tone"}) {
    const std::string output = decorate(text, fixture_lexicon()).text;
    EXPECT_EQ(output.find("🇨🇳"), std::string::npos) << output;
    EXPECT_EQ(output.find("🏻"), std::string::npos) << output;
  }
  // A control: the fixture lexicon does match Chinese words, so the absences above do not come
  // from a lexicon that matches nothing.
  EXPECT_EQ(decorate("你好", fixture_lexicon()).text, "你好👋");
}

TEST(Decoration, KeepsEachEmojiOncePerSentence) {
  // The second dog stands three words after the emoji, farther than the one-word gap accepted in
  // the next test, so only the repetition keeps it bare. The full stop starts a new sentence and
  // allows the emoji again.
  const std::string output = decorate("dog cats birds mice dog. dog", fixture_lexicon()).text;
  EXPECT_EQ(output, "dog 🐕 cats birds mice dog. dog 🐕");
}

TEST(Decoration, KeepsAFewWordsBetweenEmoji) {
  // Neighbouring words both name an emoji; the own name wins over the keyword.
  EXPECT_EQ(decorate("coffee dog", fixture_lexicon()).text, "coffee dog 🐕");
  EXPECT_EQ(decorate("coffee then dog", fixture_lexicon()).text, "coffee ☕ then dog 🐕");
  EXPECT_EQ(decorate("咖啡狗", fixture_lexicon()).text, "咖啡狗🐕");
}

TEST(Decoration, InvalidUtf8IsReturnedUnchanged) {
  // 0xC3 opens a two-byte sequence that the text never completes. The valid word before it must
  // stay bare too.
  const std::string broken = "dog \xC3";
  EXPECT_EQ(decorate(broken, fixture_lexicon()).text, broken);
}

}  // namespace
}  // namespace glyphery::services
