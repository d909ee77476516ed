#include "decorator.h"

#include <algorithm>
#include <optional>
#include <unordered_set>

#include "characters.h"
#include "core/text/utf8.h"

namespace glyphery::services {

namespace {

// Distance between two emoji, in half words: a Han character counts one, an English word two.
// Four keeps to at most one emoji per two words, so the text stays readable.
constexpr int kMinimumGap = 4;

// Common words the segmenter takes whole so that an emoji word is not found across a word
// boundary inside them ("马上" is not a horse, "小心" not a heart).
const std::unordered_set<std::u32string>& filler_words() {
  static const std::unordered_set<std::u32string> words = {
      U"我们", U"你们", U"他们", U"她们",   U"大家", U"今天", U"明天",   U"昨天", U"现在", U"时候", U"一起", U"很好",
      U"好像", U"好多", U"只好", U"正好",   U"还好", U"最好", U"好好",   U"马上", U"小心", U"开车", U"下车", U"书包",
      U"花钱", U"家伙", U"水平", U"火车站", U"电车", U"爱好", U"可爱的", U"雨水", U"花园", U"鱼肉"};
  return words;
}

bool ends_sentence(std::u32string_view text, size_t i) {
  const char32_t c = text[i];
  if (c == U'。' || c == U'！' || c == U'？' || c == U'!' || c == U'?' || c == U'\n' || c == U'…') return true;
  // A full stop ends a sentence only before a space or the end ("3.5" and "e.g" do not).
  return c == U'.' && (i + 1 == text.size() || text[i + 1] == U' ' || text[i + 1] == U'\n');
}

bool is_english_word_char(char32_t c) { return is_ascii_letter(c) || c == U'\''; }

struct Found {
  size_t begin;  // code point range of the word(s) in the text
  size_t end;
  WordMeaning meaning;
  int position;  // half-word position of the word's end
  int sentence;
  bool english;
};

struct EnglishWord {
  size_t begin;
  size_t end;
  std::string lower;
  int position;
};

// Singular forms to try for a plural English word ("cats" → "cat", "berries" → "berry").
std::vector<std::string> singular_forms(const std::string& word) {
  std::vector<std::string> forms;
  if (word.size() > 4 && word.ends_with("ies")) forms.push_back(word.substr(0, word.size() - 3) + "y");
  if (word.size() > 3 && word.ends_with("es")) forms.push_back(word.substr(0, word.size() - 2));
  if (word.size() > 2 && word.ends_with('s') && !word.ends_with("ss")) forms.push_back(word.substr(0, word.size() - 1));
  return forms;
}

const WordMeaning* find_english(const EmojiLexicon& lexicon, const std::string& phrase, bool single) {
  if (single && phrase.size() < 2) return nullptr;
  if (auto* meaning = lexicon.find_english(phrase)) return meaning;
  for (const std::string& form : singular_forms(phrase))
    if (auto* meaning = lexicon.find_english(form)) return meaning;
  return nullptr;
}

class Scanner {
 public:
  Scanner(std::u32string_view text, const EmojiLexicon& lexicon) : text_(text), lexicon_(lexicon) {}

  std::vector<Found> scan() {
    size_t i = 0;
    while (i < text_.size()) {
      const char32_t c = text_[i];
      if (is_han(c)) {
        i = scan_han_run(i);
      } else if (is_ascii_letter(c)) {
        i = scan_english_run(i);
      } else {
        if (is_ascii_digit(c)) position_ += 1;
        if (ends_sentence(text_, i)) ++sentence_;
        ++i;
      }
    }
    return std::move(found_);
  }

 private:
  // Forward maximum matching over the emoji words and the filler words.
  size_t scan_han_run(size_t i) {
    size_t run_end = i;
    while (run_end < text_.size() && is_han(text_[run_end])) ++run_end;
    const size_t longest = std::max<size_t>(lexicon_.longest_chinese_word(), 3);
    while (i < run_end) {
      size_t taken = 1;
      for (size_t length = std::min(longest, run_end - i); length >= 1; --length) {
        const std::u32string_view word = text_.substr(i, length);
        if (const WordMeaning* meaning = lexicon_.find_chinese(word)) {
          found_.push_back({i, i + length, *meaning, position_ + static_cast<int>(length), sentence_, false});
          taken = length;
          break;
        }
        if (length > 1 && filler_words().count(std::u32string(word))) {
          taken = length;
          break;
        }
      }
      position_ += static_cast<int>(taken);
      i += taken;
    }
    return run_end;
  }

  // Maximum matching over a run of English words separated by single spaces or hyphens.
  size_t scan_english_run(size_t i) {
    std::vector<EnglishWord> words;
    size_t end = i;
    while (true) {
      size_t word_end = end;
      std::string lower;
      while (word_end < text_.size() && is_english_word_char(text_[word_end])) {
        lower.push_back(static_cast<char>(ascii_lower(text_[word_end])));
        ++word_end;
      }
      position_ += 2;
      words.push_back({end, word_end, lower, position_});
      end = word_end;
      const bool joined =
          end + 1 < text_.size() && (text_[end] == U' ' || text_[end] == U'-') && is_ascii_letter(text_[end + 1]);
      if (!joined) break;
      ++end;
    }

    const size_t longest = std::max<size_t>(lexicon_.longest_english_phrase(), 1);
    size_t w = 0;
    while (w < words.size()) {
      size_t taken = 1;
      for (size_t count = std::min(longest, words.size() - w); count >= 1; --count) {
        std::string phrase = words[w].lower;
        for (size_t k = 1; k < count; ++k) phrase += " " + words[w + k].lower;
        if (const WordMeaning* meaning = find_english(lexicon_, phrase, count == 1)) {
          const EnglishWord& last = words[w + count - 1];
          found_.push_back({words[w].begin, last.end, *meaning, last.position, sentence_, true});
          taken = count;
          break;
        }
      }
      w += taken;
    }
    return end;
  }

  std::u32string_view text_;
  const EmojiLexicon& lexicon_;
  std::vector<Found> found_;
  int position_ = 0;
  int sentence_ = 0;
};

// Keeps the most telling words first (own names, then longer words), earlier ones on a tie,
// subject to the spacing and to one use of each emoji per sentence.
std::vector<Found> choose(std::vector<Found> found) {
  std::vector<size_t> ranking(found.size());
  for (size_t k = 0; k < ranking.size(); ++k) ranking[k] = k;
  std::stable_sort(ranking.begin(), ranking.end(), [&](size_t a, size_t b) {
    const Found& x = found[a];
    const Found& y = found[b];
    if (x.meaning.strength != y.meaning.strength) return x.meaning.strength > y.meaning.strength;
    if (x.end - x.begin != y.end - y.begin) return x.end - x.begin > y.end - y.begin;
    return x.begin < y.begin;
  });

  std::vector<Found> chosen;
  for (size_t k : ranking) {
    const Found& candidate = found[k];
    const bool crowded = std::any_of(chosen.begin(), chosen.end(), [&](const Found& c) {
      return std::abs(c.position - candidate.position) < kMinimumGap;
    });
    const bool repeated = std::any_of(chosen.begin(), chosen.end(), [&](const Found& c) {
      return c.sentence == candidate.sentence && c.meaning.emoji == candidate.meaning.emoji;
    });
    if (!crowded && !repeated) chosen.push_back(candidate);
  }
  std::sort(chosen.begin(), chosen.end(), [](const Found& a, const Found& b) { return a.end < b.end; });
  return chosen;
}

// The closing emoji for a text in which no word names one.
std::string closing_emoji(std::u32string_view text) {
  size_t last = text.size();
  while (last > 0 && (text[last - 1] == U' ' || text[last - 1] == U'\n' || text[last - 1] == U'\t')) --last;
  const char32_t c = last > 0 ? text[last - 1] : U' ';
  return (c == U'?' || c == U'？') ? "🤔" : "✨";
}

}  // namespace

Decoration decorate(std::string_view text, const EmojiLexicon& lexicon) {
  const auto points = decode_utf8(text);
  if (!points) return {std::string(text), {}};

  const std::vector<Found> chosen = choose(Scanner(*points, lexicon).scan());

  // Byte offset of each code point boundary, to report where additions went.
  std::vector<size_t> byte_offset(points->size() + 1, 0);
  for (size_t k = 0; k < points->size(); ++k)
    byte_offset[k + 1] = byte_offset[k] + encode_utf8(std::u32string_view(&(*points)[k], 1)).size();

  Decoration result;
  if (chosen.empty()) {
    // A space before the closing emoji reads better after Latin text.
    size_t last = points->size();
    while (last > 0 && ((*points)[last - 1] == U' ' || (*points)[last - 1] == U'\n')) --last;
    const bool latin_end = last > 0 && (*points)[last - 1] < 0x2E80;
    const std::string addition = (latin_end ? " " : "") + closing_emoji(*points);
    result.insertions.push_back({byte_offset[last], addition});
  } else {
    for (const Found& f : chosen) {
      const std::string& emoji = lexicon.emoji(f.meaning.emoji).text;
      result.insertions.push_back({byte_offset[f.end], f.english ? " " + emoji : emoji});
    }
  }

  size_t copied = 0;
  for (const Insertion& insertion : result.insertions) {
    result.text.append(text.substr(copied, insertion.offset - copied));
    result.text.append(insertion.text);
    copied = insertion.offset;
  }
  result.text.append(text.substr(copied));
  return result;
}

}  // namespace glyphery::services
