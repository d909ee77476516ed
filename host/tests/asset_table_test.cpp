#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/assets/asset_table.h"

namespace glyphery {
namespace {

std::vector<unsigned char> pack(const std::string& text) {
  size_t size = BrotliEncoderMaxCompressedSize(text.size());
  std::vector<unsigned char> out(size);
  BrotliEncoderCompress(11, 22, BROTLI_MODE_GENERIC, text.size(), reinterpret_cast<const uint8_t*>(text.data()), &size,
                        out.data());
  out.resize(size);
  return out;
}

class AssetTableTest : public ::testing::Test {
 protected:
  const std::string html = "<!DOCTYPE html><html lang=\"zh-CN\"></html>";
  const std::string js = "console.log('表情');";
  const std::string css = "body{margin:0}";
  const std::string json = "{\"smileys_emotion\":[]}";
  const std::string notice = "Glyphery 0.1.1: licences";
  const std::string font = std::string("wOF2\0\1\0\0", 8);
  const std::string licence = "SIL Open Font License";
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8);
  std::vector<unsigned char> html_z = pack(html), js_z = pack(js), css_z = pack(css), json_z = pack(json),
                             notice_z = pack(notice), font_z = pack(font), licence_z = pack(licence), png_z = pack(png);
  std::vector<unsigned char> corrupt = {0x1b, 0x03, 0x00, 0xff, 0x42};
  std::vector<AssetEntry> table = {
      {"/index.html", html_z},
      {"/assets/index-abc.js", js_z},
      {"/assets/index-def.css", css_z},
      {"/data/animatedEmojiData.json", json_z},
      {"/licences/third-party.txt", notice_z},
      {"/assets/broken.js", corrupt},
      {"/fonts/emoji-fallback-svg.woff2", font_z},
      {"/fonts/emoji-fallback-OFL.txt", licence_z},
      {"/assets/index-ghi.png", png_z},
  };
};

TEST_F(AssetTableTest, ServesEachKeyWithItsContentType) {
  struct Case {
    const char* path;
    const std::string* body;
    const char* type;
  } cases[] = {
      {"/", &html, "text/html"},
      {"/index.html", &html, "text/html"},
      {"/assets/index-abc.js", &js, "text/javascript"},
      {"/assets/index-def.css", &css, "text/css"},
      {"/data/animatedEmojiData.json", &json, "application/json"},
      {"/data/animatedEmojiData.json?v=2#x", &json, "application/json"},
      {"/licences/third-party.txt", &notice, "text/plain; charset=utf-8"},
      {"/fonts/emoji-fallback-svg.woff2", &font, "font/woff2"},
      {"/fonts/emoji-fallback-OFL.txt", &licence, "text/plain; charset=utf-8"},
      {"/assets/index-ghi.png", &png, "image/png"},
  };
  for (const auto& c : cases) {
    const AssetResponse response = serve_asset(table, c.path);
    EXPECT_EQ(response.body, *c.body) << c.path;
    EXPECT_EQ(response.content_type, c.type) << c.path;
  }
}

TEST_F(AssetTableTest, UnknownPathsAndCorruptStreamsGetTheEntryDocumentAsHtml) {
  for (const char* path : {"/missing.js", "/ASSETS/index-abc.js", "/assets/broken.js", "/data/", "/index.html/"}) {
    const AssetResponse response = serve_asset(table, path);
    EXPECT_EQ(response.body, html) << path;
    EXPECT_EQ(response.content_type, "text/html") << path;
  }
}

TEST(BrotliDecompress, RejectsTruncatedAndTrailingBytes) {
  std::vector<unsigned char> stream = pack(std::string(5000, 'x'));
  EXPECT_EQ(brotli_decompress(stream).value_or(""), std::string(5000, 'x'));
  std::vector<unsigned char> truncated(stream.begin(), stream.end() - 1);
  EXPECT_FALSE(brotli_decompress(truncated));
  stream.push_back(0);
  EXPECT_FALSE(brotli_decompress(stream));
}

}  // namespace
}  // namespace glyphery
