// Shared helpers for the services tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "decorator.h"
#include "emoji_lexicon.h"

#include <nlohmann/json.hpp>

namespace glyphery::services::testing {

// The real catalogue the service reads at start-up, loaded once for all tests.
inline const EmojiLexicon& catalogue_lexicon() {
  static const EmojiLexicon lexicon = [] {
    LexiconLoad load = EmojiLexicon::load_directory(GLYPHERY_SERVICES_EMOJI_DATA);
    if (!load.lexicon) throw std::runtime_error("emoji data: " + load.error);
    return std::move(*load.lexicon);
  }();
  return lexicon;
}

// A small catalogue to pin the rules down without depending on the real data's wording.
inline const EmojiLexicon& fixture_lexicon() {
  static const EmojiLexicon lexicon = [] {
    const auto zh = nlohmann::json::parse(R"([
      {"hexcode": "1F415", "label": "狗", "tags": ["宠物"], "group": 3, "order": 10, "unicode": "🐕"},
      {"hexcode": "1F32D", "label": "热狗", "tags": ["香肠"], "group": 4, "order": 20, "unicode": "🌭"},
      {"hexcode": "2615", "label": "热饮", "tags": ["咖啡"], "group": 4, "order": 30, "unicode": "☕"},
      {"hexcode": "1F1E8-1F1F3", "label": "中国", "tags": ["国旗"], "group": 9, "order": 40, "unicode": "🇨🇳"},
      {"hexcode": "1F3FB", "label": "较浅肤色", "tags": ["肤色"], "group": 2, "order": 50, "unicode": "🏻"},
      {"hexcode": "1F44B", "label": "挥手", "tags": ["你好"], "group": 1, "order": 60, "unicode": "👋",
       "skins": [{"hexcode": "1F44B-1F3FB", "label": "挥手: 较浅肤色", "unicode": "👋🏻", "tone": 1}]}
    ])");
    const auto en = nlohmann::json::parse(R"([
      {"hexcode": "1F415", "label": "dog", "tags": ["pet"], "group": 3, "order": 10, "unicode": "🐕"},
      {"hexcode": "1F32D", "label": "hot dog", "tags": ["sausage"], "group": 4, "order": 20, "unicode": "🌭"},
      {"hexcode": "2615", "label": "hot beverage", "tags": ["coffee"], "group": 4, "order": 30, "unicode": "☕"},
      {"hexcode": "1F1E8-1F1F3", "label": "flag: China", "tags": ["china"], "group": 9, "order": 40, "unicode": "🇨🇳"},
      {"hexcode": "1F3FB", "label": "light skin tone", "tags": ["skin"], "group": 2, "order": 50, "unicode": "🏻"},
      {"hexcode": "1F44B", "label": "waving hand", "tags": ["hello"], "group": 1, "order": 60, "unicode": "👋"}
    ])");
    return std::move(*EmojiLexicon::from_catalogues(zh, en).lexicon);
  }();
  return lexicon;
}

// The text with every addition of the decoration taken out again.
inline std::string without_additions(const Decoration& decoration) {
  std::vector<std::pair<size_t, size_t>> spans;  // where each addition sits in the output
  size_t shift = 0;
  for (const Insertion& insertion : decoration.insertions) {
    spans.emplace_back(insertion.offset + shift, insertion.text.size());
    shift += insertion.text.size();
  }
  std::string text = decoration.text;
  // The last addition first, so that the offsets of the earlier ones still hold.
  std::reverse(spans.begin(), spans.end());
  for (const auto& [start, length] : spans) text.erase(start, length);
  return text;
}

}  // namespace glyphery::services::testing
