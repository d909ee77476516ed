// The asset handler over a small table: any request path gets an answer, which is the named
// entry or else the entry document as "text/html"; a stored stream that does not decompress is
// never served. (The stored streams are the build's own, so they are not fuzzed here.)
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <brotli/encode.h>

#include "core/assets/asset_table.h"
#include "fuzz_check.h"

namespace {

std::vector<unsigned char> compress(std::string_view text) {
  std::vector<unsigned char> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  std::size_t size = out.size();
  const bool ok = BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  FUZZ_CHECK(ok);
  out.resize(size);
  return out;
}

struct TestTable {
  std::map<std::string, std::string, std::less<>> plain;  // what each good entry holds
  std::vector<std::vector<unsigned char>> streams;
  std::vector<glyphery::AssetEntry> entries;
};

const TestTable& table() {
  static const TestTable built = [] {
    TestTable t;
    t.plain = {{"/index.html", "<!doctype html><div id=app></div>"},
               {"/assets/index-AbC.js", "console.log('app')"},
               {"/assets/index-AbC.css", "body{margin:0}"},
               {"/data/animatedEmojiData.json", "{\"1f600\":true}"},
               {"/favicon.svg", "<svg/>"}};
    for (const auto& [key, text] : t.plain) t.streams.push_back(compress(text));
    t.streams.push_back({0x1b, 0x03, 0x00});  // cut-off stream
    std::size_t i = 0;
    for (const auto& [key, text] : t.plain) t.entries.push_back({key, t.streams[i++]});
    t.entries.push_back({"/broken.js", t.streams.back()});
    return t;
  }();
  return built;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const TestTable& t = table();

  const std::string_view path = glyphery::request_path(input);
  FUZZ_CHECK(input.substr(0, path.size()) == path);
  FUZZ_CHECK(path.find_first_of("?#") == std::string_view::npos);
  FUZZ_CHECK(path.size() == input.size() || input[path.size()] == '?' || input[path.size()] == '#');

  const glyphery::AssetResponse response = glyphery::serve_asset(t.entries, input);
  const std::string_view key = (path.empty() || path == "/") ? std::string_view("/index.html") : path;
  if (auto it = t.plain.find(key); it != t.plain.end()) {
    FUZZ_CHECK(response.body == it->second);
    FUZZ_CHECK(response.content_type == glyphery::content_type_for(key));
  } else {
    FUZZ_CHECK(response.body == t.plain.at("/index.html"));
    FUZZ_CHECK(response.content_type == "text/html");
  }
  return 0;
}
