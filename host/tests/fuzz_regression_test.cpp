// Inputs the fuzz targets (host/fuzz) turned up, kept as plain tests so that they run with
// every build.
#include "core/channel/json_nesting.h"
#include "core/store/store.h"
#include "core/store/store_format.h"

#include <chrono>

#include <gtest/gtest.h>

#include "store_test_support.h"

namespace glyphery {
namespace {

using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

// An object holding arrays nested so that the whole text is `levels` deep.
std::string nested_store(int levels) {
  return "{\"a\": " + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
}

TEST(JsonNesting, CountsOnlyBracketsOutsideStrings) {
  EXPECT_FALSE(json_nesting_exceeds(nested_store(kMaxJsonNesting)));
  EXPECT_TRUE(json_nesting_exceeds(nested_store(kMaxJsonNesting + 1)));
  EXPECT_FALSE(json_nesting_exceeds("[[]]", 2));
  EXPECT_TRUE(json_nesting_exceeds("[{}]", 1));
  // Brackets in strings, also after an escaped quote, are text.
  EXPECT_FALSE(json_nesting_exceeds(R"({"a": "[[[[\"[[[[", "b": ["\\"]})", 2));
  // Depth that closes and reopens does not add up.
  EXPECT_FALSE(json_nesting_exceeds("[[]] [[]] [[]]", 2));
}

// A store file nested 30,000 deep: it parsed, and the first save pretty-printed it into about
// 1.8 GB (indentation grows with the depth); at some 100,000 levels copying it overflowed the
// stack. Such a file is now treated like any malformed one: kept aside, the store starts empty.
TEST(FuzzRegression, ADeeplyNestedStoreFileIsSetAsideNotRewritten) {
  EXPECT_TRUE(parse_store(nested_store(kMaxJsonNesting)));
  EXPECT_FALSE(parse_store(nested_store(kMaxJsonNesting + 1)));

  TempFolder folder;
  const auto file = folder / "glyphery-store.json";
  const std::string deep = nested_store(30000);
  write_bytes(file, deep);

  const auto started = std::chrono::steady_clock::now();
  Store store(file, real_file_system());
  EXPECT_EQ(store.length(), 0u);
  store.set("favorites", StoreValue::array({"1F600"}));
  ASSERT_FALSE(store.save().has_value());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));

  EXPECT_EQ(read_bytes(file), "{\n  \"favorites\": [\n    \"1F600\"\n  ]\n}");
  ASSERT_TRUE(store.kept_aside());
  EXPECT_EQ(read_bytes(*store.kept_aside()), deep);
}

}  // namespace
}  // namespace glyphery
