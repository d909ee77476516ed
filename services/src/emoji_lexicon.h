// The words that name an emoji, drawn from the catalogue's Chinese and English labels and tags.
// Each word resolves to the one emoji that fits it best, so decoration stays deterministic.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace glyphery::services {

struct LexiconEmoji {
  std::string text;     // the emoji as it is inserted
  std::string hexcode;  // catalogue identity, e.g. "1F355"
};

struct WordMeaning {
  uint32_t emoji = 0;  // index into EmojiLexicon::emoji
  int strength = 1;    // 2: the word is the emoji's own name (or a curated pick), 1: one of its keywords
};

class EmojiLexicon;

struct LexiconLoad;

class EmojiLexicon {
 public:
  // Reads zh/compact.json and en/compact.json of an emojibase-data directory.
  static LexiconLoad load_directory(const std::filesystem::path& dir);
  // Builds from the two parsed compact catalogues (arrays of emoji objects).
  static LexiconLoad from_catalogues(const nlohmann::json& zh, const nlohmann::json& en);

  const WordMeaning* find_chinese(std::u32string_view word) const;
  const WordMeaning* find_english(std::string_view lower_word) const;  // words joined by one space
  size_t longest_chinese_word() const { return longest_chinese_; }
  size_t longest_english_phrase() const { return longest_english_; }  // in words

  const LexiconEmoji& emoji(uint32_t index) const { return emoji_[index]; }
  size_t emoji_count() const { return emoji_.size(); }
  size_t chinese_word_count() const { return chinese_.size(); }
  size_t english_word_count() const { return english_.size(); }

 private:
  std::vector<LexiconEmoji> emoji_;
  std::unordered_map<std::u32string, WordMeaning> chinese_;
  std::unordered_map<std::string, WordMeaning> english_;
  size_t longest_chinese_ = 0;
  size_t longest_english_ = 0;

  friend class LexiconBuilder;
};

struct LexiconLoad {
  std::optional<EmojiLexicon> lexicon;
  std::string error;  // set when lexicon is empty
};

}  // namespace glyphery::services
