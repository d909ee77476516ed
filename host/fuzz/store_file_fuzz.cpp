// The store file loader: any bytes found at the store's path open a store without crashing. A
// file that parses is rewritten in the same format, and that text reads back as the same value;
// a file that does not parse is kept aside (as "<name>.bad-<time>") by the first save.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/store/store.h"
#include "core/store/store_files.h"
#include "core/store/store_format.h"
#include "fuzz_check.h"
#include "memory_file_system.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::filesystem::path file = "/data/com.quorvel.glyphery/glyphery-store.json";

  // The pure format first: whatever parses must survive a write and a read unchanged.
  const std::optional<glyphery::StoreValue> parsed = glyphery::parse_store(bytes);
  if (parsed) {
    FUZZ_CHECK(parsed->is_object());
    const std::string text = glyphery::format_store(*parsed);
    const std::optional<glyphery::StoreValue> again = glyphery::parse_store(text);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(*again == *parsed);
    FUZZ_CHECK(glyphery::format_store(*again) == text);
  }

  // Then the store opened over those bytes, read through and saved once.
  auto fs = std::make_shared<glyphery::fuzzing::MemoryFileSystem>();
  fs->put(file, std::string(bytes));
  glyphery::Store store(file, fs);
  FUZZ_CHECK(store.length() == (parsed ? parsed->size() : 0));
  for (const auto& [key, value] : store.entries()) FUZZ_CHECK(store.get(key) == value);
  store.set("recentEmojis", glyphery::StoreValue::array({"1F600"}));
  FUZZ_CHECK(!store.save().has_value());

  const auto files = fs->files();
  const std::optional<glyphery::StoreValue> saved = glyphery::parse_store(files.at(file));
  FUZZ_CHECK(saved.has_value());
  FUZZ_CHECK(saved->contains("recentEmojis"));
  if (!parsed) FUZZ_CHECK(store.kept_aside() && files.at(*store.kept_aside()) == bytes);
  FUZZ_CHECK(files.size() == (parsed ? 1u : 2u));  // no temporary left behind
  return 0;
}
