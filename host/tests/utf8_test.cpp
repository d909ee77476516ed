/*
 * Tests the UTF-8 functions at two levels: decoding a single character at an offset, and
 * converting whole texts. The single decoder reports bad input and steps on, while `decode_utf8`
 * refuses the text altogether. Round trips tie the encoders to the decoders.
 */
#include "core/text/utf8.h"

#include <gtest/gtest.h>

namespace glyphery {
namespace {

struct DecodeCase {
  const char* name;
  std::string_view bytes;
  char32_t code;
  std::size_t size;
  bool valid;
};

TEST(Utf8Test, DecodesOneCharacterOrStepsOverOneBadByte) {
  // For example, E4 B8 AD gives 0x4000 + 0xE00 + 0x2D = U+4E2D. Each invalid row expects U+FFFD
  // and size 1, even for a four-byte sequence, so a caller advancing by `size` still moves
  // forward.
  const DecodeCase cases[] = {
      {"ascii", "a", U'a', 1, true},
      {"two bytes", "\xC3\xA9", U'\u00E9', 2, true},
      {"three bytes", "\xE4\xB8\xAD", U'\u4E2D', 3, true},
      {"four bytes", "\xF0\x9F\x98\x80", U'\U0001F600', 4, true},
      {"lone continuation", "\x80", 0xFFFD, 1, false},
      {"overlong slash", "\xC0\xAF", 0xFFFD, 1, false},
      {"surrogate", "\xED\xA0\x80", 0xFFFD, 1, false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", 0xFFFD, 1, false},
      {"truncated", "\xE4\xB8", 0xFFFD, 1, false},
      {"bad continuation", "\xE4\x41\xAD", 0xFFFD, 1, false},
  };
  for (const auto& c : cases) {
    const auto decoded = decode_utf8_at(c.bytes, 0);
    EXPECT_EQ(decoded.code, c.code) << c.name;
    EXPECT_EQ(decoded.size, c.size) << c.name;
    EXPECT_EQ(decoded.valid, c.valid) << c.name;
  }
}

TEST(Utf8Test, EncodingRoundTripsThroughTheDecoder) {
  // These sit at the edges of the encoded lengths: U+07FF is the last two-byte code, U+0800 and
  // U+FFFF bound three bytes, U+10000 and U+10FFFF four.
  for (char32_t code : {U'a', U'\u07FF', U'\u0800', U'\uFFFF', U'\U00010000', U'\U0010FFFF'}) {
    std::string text;
    append_utf8(text, code);
    EXPECT_TRUE(is_valid_utf8(text));
    const auto decoded = decode_utf8_at(text, 0);
    EXPECT_EQ(decoded.code, code);
    EXPECT_EQ(decoded.size, text.size());
  }
  EXPECT_FALSE(is_valid_utf8("ok\xFF"));
}

TEST(Utf8Test, DecodesAWholeTextOrNothing) {
  EXPECT_EQ(decode_utf8("a中😀"), std::u32string(U"a中😀"));
  EXPECT_EQ(decode_utf8(""), std::u32string());
  // One bad sequence anywhere, the last character included, refuses the whole text.
  for (std::string_view bad :
       {"ok\xFF", "\xC0\xAF", "a\xED\xA0\x80", "\xF4\x90\x80\x80", "ab\xE4\xB8", "\xF0\x9F\x98"}) {
    EXPECT_FALSE(decode_utf8(bad).has_value()) << bad;
  }
  const std::u32string codes = U"x\u07FF\u0800\uFFFF\U00010000\U0010FFFF";
  EXPECT_EQ(decode_utf8(encode_utf8(codes)), codes);
  EXPECT_EQ(encode_utf8(U"中"), "\xE4\xB8\xAD");
}

}  // namespace
}  // namespace glyphery
