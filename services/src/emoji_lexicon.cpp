/*
 * Turns the Chinese and English emoji catalogues into two lookup tables from word to emoji. The
 * Chinese catalogue decides which emoji exist; English entries are matched to them by hexcode and
 * only contribute words. Building has three passes: collect the candidate emoji of each word,
 * reduce them to at most one winner, then let the hand-made picks overwrite the result. Word
 * meanings refer to emoji by position in one shared vector, so its order must not change once
 * words are recorded. Unreadable files, malformed JSON and a catalogue without usable entries come
 * back as an error text beside an empty optional.
 */
#include "emoji_lexicon.h"

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <unordered_set>

#include "characters.h"
#include "core/text/utf8.h"

namespace glyphery::services {

using Json = nlohmann::json;

namespace {

// Catalogue groups that never decorate text: components (skin tones, hair) and flags.
constexpr int kComponentGroup = 2;
constexpr int kFlagGroup = 9;
// A keyword shared by more emoji than this says little ("face", "animal", "男") unless curated.
constexpr size_t kGenericKeywordLimit = 25;

// Everyday words, and set phrases such as greetings, whose fitting emoji the catalogue's keywords
// miss or rank badly ("快乐" is listed for a cartwheel, "天气" first for a thermometer). They
// take precedence over what the keywords say; every one names a catalogue emoji.
const std::vector<std::pair<std::string, std::string>>& curated_picks() {
  // A table laid out by hand: a formatter would put each pair on a line of its own.
  // clang-format off
  static const std::vector<std::pair<std::string, std::string>> picks = {
      {"爱", "2764"},      {"我爱你", "2764"},   {"天气", "2600"},     {"点赞", "1F44D"},   {"快乐", "1F604"},
      {"开心", "1F604"},   {"生日", "1F382"},    {"生日快乐", "1F382"}, {"新年快乐", "1F389"}, {"新年", "1F389"},
      {"音乐", "1F3B5"},   {"电影", "1F3AC"},    {"学习", "1F4DA"},    {"朋友", "1F46B"},   {"旅行", "2708"},
      {"运动", "26BD"},    {"睡觉", "1F634"},    {"钱", "1F4B0"},      {"家", "1F3E0"},     {"花", "1F338"},
      {"水", "1F4A7"},     {"车", "1F697"},      {"猫", "1F408"},      {"猫咪", "1F431"},   {"狗", "1F415"},
      {"狗狗", "1F436"},   {"书", "1F4DA"},      {"茶", "1F375"},      {"雨", "1F327"},     {"下雨", "1F327"},
      {"加油", "1F4AA"},   {"可爱", "1F970"},    {"早上好", "1F305"},  {"早安", "1F305"},   {"晚安", "1F319"},
      {"love", "2764"},    {"heart", "2764"},    {"good", "1F44D"},    {"great", "1F44D"},  {"happy", "1F604"},
      {"weather", "2600"}, {"music", "1F3B5"},   {"movie", "1F3AC"},   {"party", "1F389"},  {"birthday", "1F382"},
      {"sun", "2600"},     {"sunny", "2600"},    {"rain", "1F327"},    {"money", "1F4B0"},  {"cat", "1F408"},
      {"dog", "1F415"},    {"morning", "1F305"}, {"good morning", "1F305"}, {"good night", "1F319"},
      {"travel", "2708"},  {"friend", "1F46B"},  {"sleep", "1F634"},   {"work", "1F4BC"},   {"tea", "1F375"},
      {"fire", "1F525"},   {"food", "1F37D"},    {"sport", "26BD"},    {"walk", "1F6B6"},   {"thanks", "1F64F"},
      {"thank you", "1F64F"}, {"congratulations", "1F389"}, {"happy birthday", "1F382"}};
  // clang-format on
  return picks;
}

// Catalogue keywords that mislead in ordinary sentences ("周末" is listed for jeans).
const std::unordered_set<std::u32string>& misleading_chinese_words() {
  // This filter applies to catalogue words only. Curated picks are written after it, so a word
  // listed in both places would still get its curated emoji.
  static const std::unordered_set<std::u32string> words = {U"周末", U"好的", U"时间", U"东西", U"人物", U"表情"};
  return words;
}

// Single Han characters are too ambiguous in running text ("马上", "啊") except these, which
// nearly always mean the thing itself.
const std::unordered_set<std::u32string>& single_han_words() {
  // Consulted only for words of one code point. Removing an entry drops the catalogue's reading of
  // that character, but a curated pick for it, as for 爱 or 猫, would still apply.
  static const std::unordered_set<std::u32string> words = {
      U"爱", U"猫", U"狗", U"熊", U"猪", U"鱼", U"鸟", U"雨", U"雪", U"书", U"花", U"茶",
      U"酒", U"火", U"钱", U"哭", U"困", U"船", U"伞", U"鼓", U"床", U"狼", U"蛇", U"龟",
      U"虾", U"蟹", U"桃", U"梨", U"糖", U"鹿", U"鹅", U"家", U"车", U"水"};
  return words;
}

// English words that carry no picture of their own in ordinary sentences.
const std::unordered_set<std::string>& english_stop_words() {
  // Compared with the whole key, so "right" is dropped while a phrase that merely contains it,
  // such as "right arrow", is kept. Entries must be lower case because the keys are.
  static const std::unordered_set<std::string> words = {
      "a",    "an",     "the",    "and",   "or",   "but",   "if",    "of",   "to",    "in",     "on",   "at",
      "by",   "for",    "from",   "with",  "as",   "is",    "am",    "are",  "was",   "were",   "be",   "been",
      "i",    "me",     "my",     "you",   "your", "we",    "our",   "us",   "he",    "him",    "his",  "she",
      "her",  "it",     "its",    "they",  "them", "their", "this",  "that", "these", "those",  "so",   "do",
      "does", "did",    "not",    "no",    "yes",  "up",    "down",  "out",  "off",   "over",   "just", "very",
      "too",  "can",    "will",   "have",  "has",  "had",   "go",    "get",  "got",   "all",    "some", "any",
      "what", "when",   "where",  "who",   "how",  "why",   "there", "here", "then",  "than",   "like", "let",
      "lets", "let's",  "now",    "right", "left", "open",  "mark",  "face", "hand",  "person", "man",  "woman",
      "sign", "symbol", "button", "time",  "one",  "two",   "face",  "way",  "make",  "made",   "take", "see"};
  return words;
}

// Leaves out the variation selectors FE0F and FE0E, which only choose a presentation. The sequence
// 2764 FE0F therefore counts as 1 and is not composite, while two emoji joined by a ZWJ count as
// 3.
size_t count_code_points(std::u32string_view s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char32_t c) { return c != 0xFE0F && c != 0xFE0E; }));
}

// The explicit empty test is needed because all_of is true for an empty range, and an empty word
// would then become a key.
bool all_han(std::u32string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_han); }

// Lower-cases an English label or tag and checks that it is plain words (letters, "'" and "-").
std::optional<std::string> english_key(const std::string& raw) {
  std::string key = ascii_lower(raw);
  size_t letters = 0;
  // Spaces plus one, so "thumbs up" gives 2. The checks below on leading, trailing and double
  // spaces make the number exact and keep keys in the one-space form that lookups use.
  size_t words = 1;
  for (char c : key) {
    if (c >= 'a' && c <= 'z') {
      ++letters;
    } else if (c == ' ') {
      ++words;
    } else if (c != '\'' && c != '-') {
      // Digits, other punctuation and non-ASCII bytes reject the whole label or tag; they are not
      // stripped.
      return std::nullopt;
    }
  }
  // The letter test comes first and short-circuits, so front() and back() are not reached with an
  // empty key.
  if (letters < 2 || words > 3 || key.front() == ' ' || key.back() == ' ' || key.find("  ") != std::string::npos)
    return std::nullopt;
  return key;
}

struct Candidate {
  uint32_t emoji;
  bool is_label;        // the word is the emoji's whole name
  bool inside_label;    // the word is part of the emoji's name
  bool composite;       // a sequence of several code points (ZWJ families, keycaps, ...)
  // Code points for Chinese labels, bytes for English ones. The two languages have separate
  // tables, so the units are never compared with each other.
  size_t label_length;  // shorter names are the plainer emoji
  int order;            // catalogue order: the canonical emoji comes first
};

// Higher is a better emoji for the word.
long candidate_score(const Candidate& c) {
  // For a one-code-point emoji, a 3-character name equal to the word scores 1000 - 9 = 991, and a
  // 5-character name containing it scores 300 - 15 = 285. A composite emoji with a matching
  // 3-character name gets 1000 - 400 - 9 = 591, still ahead of the partial match. A bare keyword
  // only loses points for length, so its score can be negative.
  long score = 0;
  if (c.is_label) score += 1000;
  if (c.inside_label) score += 300;
  if (c.composite) score -= 400;
  score -= static_cast<long>(c.label_length) * 3;
  return score;
}

template <typename Key>
struct WordTable {
  std::unordered_map<Key, std::vector<Candidate>> candidates;
};

}  // namespace

// Fills the private tables of EmojiLexicon as its friend. The lexicon stays local to build until
// it is complete, so callers cannot see a half-filled one.
class LexiconBuilder {
 public:
  static LexiconLoad build(const Json& zh, const Json& en) {
    if (!zh.is_array() || !en.is_array()) return {std::nullopt, "emoji catalogue is not a JSON array"};

    // The pointers refer to elements of en, so they are valid only while the caller's catalogue
    // exists; the map does not leave this function. An English entry whose hexcode is not among
    // the kept Chinese ones is simply not used.
    std::unordered_map<std::string, const Json*> english_by_hexcode;
    for (const Json& item : en)
      if (item.is_object() && item.contains("hexcode") && item["hexcode"].is_string())
        english_by_hexcode[item["hexcode"].get<std::string>()] = &item;

    EmojiLexicon lexicon;
    WordTable<std::u32string> chinese;
    WordTable<std::string> english;
    std::unordered_map<std::string, uint32_t> index_by_hexcode;

    for (const Json& item : zh) {
      // An entry without an integer group is skipped, since it could not be checked against the
      // excluded groups.
      if (!item.is_object() || !item.contains("group") || !item["group"].is_number_integer()) continue;
      const int group = item["group"].get<int>();
      if (group == kComponentGroup || group == kFlagGroup) continue;
      const std::string hexcode = item.value("hexcode", "");
      const std::string text = item.value("unicode", "");
      // Skipped entries also stay out of index_by_hexcode, so a curated pick cannot bring back a
      // flag, a component or a keycap sequence (20E3).
      if (hexcode.empty() || text.empty() || hexcode.find("20E3") != std::string::npos) continue;
      const auto text_points = decode_utf8(text);
      if (!text_points) continue;

      // Taken before the push_back, so it is the position the new emoji is about to occupy.
      const auto index = static_cast<uint32_t>(lexicon.emoji_.size());
      lexicon.emoji_.push_back({text, hexcode});
      index_by_hexcode[hexcode] = index;
      const bool composite = count_code_points(*text_points) > 1;
      // An entry without an order gets a large default, which makes it lose ties against entries
      // with smaller numbers.
      const int order = item.value("order", 1 << 20);

      // The label is added as the emoji's name and the tags as keywords. The label also goes along
      // with each tag, because the score depends on whether the tag occurs in it and on its
      // length.
      if (auto label = decode_utf8(item.value("label", ""))) {
        add_chinese(chinese, *label, *label, true, index, composite, order);
        for (const Json& tag : item.value("tags", Json::array()))
          if (tag.is_string())
            if (auto word = decode_utf8(tag.get<std::string>()))
              add_chinese(chinese, *word, *label, false, index, composite, order);
      }
      // An emoji without an English entry keeps its Chinese words and just gains no English ones.
      if (auto found = english_by_hexcode.find(hexcode); found != english_by_hexcode.end()) {
        const Json& entry = *found->second;
        const std::string label = ascii_lower(entry.value("label", ""));
        if (auto key = english_key(label)) add_english(english, *key, label, true, index, composite, order);
        for (const Json& tag : entry.value("tags", Json::array()))
          if (tag.is_string())
            if (auto key = english_key(tag.get<std::string>()))
              add_english(english, *key, label, false, index, composite, order);
      }
    }
    if (lexicon.emoji_.empty()) return {std::nullopt, "emoji catalogue has no usable entries"};

    // The map's iteration order is unspecified, but each word is resolved from its own list and
    // the longest length is a maximum, so the outcome does not depend on it.
    for (auto& [word, list] : chinese.candidates) {
      if (word.size() == 1 && !single_han_words().count(word)) continue;
      if (misleading_chinese_words().count(word)) continue;
      if (auto meaning = resolve(list)) {
        lexicon.chinese_.emplace(word, *meaning);
        lexicon.longest_chinese_ = std::max(lexicon.longest_chinese_, word.size());
      }
    }
    for (auto& [word, list] : english.candidates) {
      if (english_stop_words().count(word)) continue;
      if (auto meaning = resolve(list)) {
        lexicon.english_.emplace(word, *meaning);
        const size_t words = 1 + static_cast<size_t>(std::count(word.begin(), word.end(), ' '));
        lexicon.longest_english_ = std::max(lexicon.longest_english_, words);
      }
    }
    // Must follow both loops: the loops use emplace, which would not replace a pick already
    // stored, while the picks use plain assignment and win.
    apply_curated_picks(lexicon, index_by_hexcode);
    return {std::move(lexicon), ""};
  }

 private:
  static void add_chinese(WordTable<std::u32string>& table, const std::u32string& word, const std::u32string& label,
                          bool is_label, uint32_t index, bool composite, int order) {
    if (!all_han(word)) return;
    // Chinese has no spaces between words, so any substring of the name counts as inside it.
    const bool inside = !is_label && label.find(word) != std::u32string::npos;
    add(table.candidates[word], {index, is_label, inside, composite, count_code_points(label), order});
  }

  static void add_english(WordTable<std::string>& table, const std::string& word, const std::string& label,
                          bool is_label, uint32_t index, bool composite, int order) {
    // Padding both sides with spaces matches whole words only: "cat" is found in "cat face" but
    // not in "caterpillar".
    const bool inside = !is_label && (" " + label + " ").find(" " + word + " ") != std::string::npos;
    add(table.candidates[word], {index, is_label, inside, composite, label.size(), order});
  }

  // One emoji may list a word both as its name and as a keyword; keep the stronger reading.
  static void add(std::vector<Candidate>& list, Candidate candidate) {
    for (Candidate& existing : list) {
      if (existing.emoji == candidate.emoji) {
        // Both flags can end up set. A name repeated among the emoji's own tags is also found
        // inside the label, which lifts its base score from 1000 to 1300.
        existing.is_label |= candidate.is_label;
        existing.inside_label |= candidate.inside_label;
        return;
      }
    }
    list.push_back(candidate);
  }

  static std::optional<WordMeaning> resolve(const std::vector<Candidate>& list) {
    const bool names_an_emoji = std::any_of(list.begin(), list.end(), [](const Candidate& c) { return c.is_label; });
    // A word shared by exactly 25 emoji is still scored; from 26 on it needs to be the name of at
    // least one of them.
    if (!names_an_emoji && list.size() > kGenericKeywordLimit) return std::nullopt;

    const Candidate* best = nullptr;
    long best_score = 0;
    for (const Candidate& c : list) {
      const long score = candidate_score(c);
      // Equal scores go to the lower catalogue order, and if that is equal too, to the candidate
      // collected first.
      if (!best || score > best_score || (score == best_score && c.order < best->order)) {
        best = &c;
        best_score = score;
      }
    }
    if (!best) return std::nullopt;
    return WordMeaning{best->emoji, best->is_label ? 2 : 1};
  }

  static void apply_curated_picks(EmojiLexicon& lexicon,
                                  const std::unordered_map<std::string, uint32_t>& index_by_hexcode) {
    for (const auto& [word, hexcode] : curated_picks()) {
      const auto index = index_by_hexcode.find(hexcode);
      if (index == index_by_hexcode.end()) continue;  // an older catalogue without this emoji
      // Strength 2 puts a pick on a level with an emoji's own name.
      const WordMeaning meaning{index->second, 2};
      const auto han = decode_utf8(word);
      if (han && all_han(*han)) {
        lexicon.chinese_[*han] = meaning;
        lexicon.longest_chinese_ = std::max(lexicon.longest_chinese_, han->size());
      } else {
        // The key is stored as written in the table, without english_key, so English picks must
        // already be lower case with single spaces.
        lexicon.english_[word] = meaning;
        const size_t words = 1 + static_cast<size_t>(std::count(word.begin(), word.end(), ' '));
        lexicon.longest_english_ = std::max(lexicon.longest_english_, words);
      }
    }
  }
};

LexiconLoad EmojiLexicon::from_catalogues(const Json& zh, const Json& en) { return LexiconBuilder::build(zh, en); }

LexiconLoad EmojiLexicon::load_directory(const std::filesystem::path& dir) {
  auto read = [](const std::filesystem::path& path, Json& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      error = "cannot read " + path.string();
      return false;
    }
    // With exceptions turned off, a syntax error yields a discarded value, which is tested next.
    out = Json::parse(in, nullptr, false);
    if (out.is_discarded()) {
      error = "malformed JSON in " + path.string();
      return false;
    }
    return true;
  };
  Json zh;
  Json en;
  std::string error;
  // A failure on the Chinese file short-circuits, so the error describes the first problem only.
  if (!read(dir / "zh" / "compact.json", zh, error) || !read(dir / "en" / "compact.json", en, error))
    return {std::nullopt, error};
  return from_catalogues(zh, en);
}

const WordMeaning* EmojiLexicon::find_chinese(std::u32string_view word) const {
  // The map is keyed by owning strings, so the view is copied for the search. The returned pointer
  // refers into the map and lasts no longer than the lexicon; null means the word is unknown.
  auto found = chinese_.find(std::u32string(word));
  return found == chinese_.end() ? nullptr : &found->second;
}

const WordMeaning* EmojiLexicon::find_english(std::string_view lower_word) const {
  auto found = english_.find(std::string(lower_word));
  return found == english_.end() ? nullptr : &found->second;
}

}  // namespace glyphery::services
