// Decorates a text with emoji: finds the words that name an emoji and places the emoji after
// them. The user's text is never altered, only added to, and the same text always gives the
// same result.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "emoji_lexicon.h"

namespace glyphery::services {

struct Insertion {
  size_t offset;     // byte offset in the original text the addition goes before
  std::string text;  // what was added there
};

struct Decoration {
  std::string text;
  std::vector<Insertion> insertions;  // in increasing offset order
};

// text must be valid UTF-8 (the caller checks); an invalid text is returned unchanged.
Decoration decorate(std::string_view text, const EmojiLexicon& lexicon);

}  // namespace glyphery::services
