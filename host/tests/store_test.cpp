#include "core/store/store.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "store_test_support.h"

namespace glyphery {
namespace {

using namespace std::chrono_literals;
using testing::FaultyFileSystem;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

class StoreTest : public ::testing::Test {
 protected:
  TempFolder folder;
  std::filesystem::path file = folder / "glyphery-store.json";
  std::shared_ptr<FaultyFileSystem> fs = std::make_shared<FaultyFileSystem>();

  std::unique_ptr<Store> open() { return std::make_unique<Store>(file, fs); }
};

TEST_F(StoreTest, SavesTheDocumentedExampleByteForByte) {
  auto store = open();
  store->set("favorites", StoreValue::array({"1F44B"}));
  store->set("recentEmojis", StoreValue::array({"2764", "1F600"}));
  store->set("featureVisibility", StoreValue::parse(R"({"recent": true, "favorites": true, "optimizer": false})"));
  ASSERT_EQ(store->save(), std::nullopt);
  EXPECT_EQ(
      read_bytes(file),
      "{\n  \"favorites\": [\n    \"1F44B\"\n  ],\n  \"recentEmojis\": [\n    \"2764\",\n    \"1F600\"\n  ],\n"
      "  \"featureVisibility\": {\n    \"recent\": true,\n    \"favorites\": true,\n    \"optimizer\": false\n  }\n}");
}

TEST_F(StoreTest, KeepsMembersOfOtherNamesAndTheirPlaces) {
  write_bytes(
      file, "{\n  \"theme\": {\n    \"z\": \"暗\",\n    \"a\": [1, 2.5, null]\n  },\n  \"favorites\": [\"1F600\"]\n}");
  auto store = open();
  EXPECT_EQ(store->keys(), (std::vector<std::string>{"theme", "favorites"}));
  store->set("favorites", StoreValue::array({"1F44B"}));
  store->set("recentEmojis", StoreValue::array());
  ASSERT_EQ(store->save(), std::nullopt);
  EXPECT_EQ(read_bytes(file),
            "{\n  \"theme\": {\n    \"z\": \"暗\",\n    \"a\": [\n      1,\n      2.5,\n      null\n    ]\n  },\n"
            "  \"favorites\": [\n    \"1F44B\"\n  ],\n  \"recentEmojis\": []\n}");
}

TEST_F(StoreTest, MissingFileOpensEmptyAndSaveCreatesNoBadCopy) {
  auto store = open();
  EXPECT_EQ(store->length(), 0u);
  ASSERT_EQ(store->save(), std::nullopt);
  EXPECT_EQ(read_bytes(file), "{}");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"glyphery-store.json"});
}

TEST_F(StoreTest, MalformedFileOpensEmptyAndIsKeptAsBadByTheNextSave) {
  for (const std::string bad : {"{\"favorites\": [\"1F600\"", "", "[\"1F600\"]", "\xff\xfe garbage"}) {
    SCOPED_TRACE(bad);
    std::filesystem::remove(folder / "glyphery-store.json.bad");
    write_bytes(file, bad);
    auto store = open();
    EXPECT_EQ(store->length(), 0u);
    EXPECT_FALSE(store->get("favorites"));

    store->set("favorites", StoreValue::array({"1F44B"}));
    ASSERT_EQ(store->save(), std::nullopt);
    EXPECT_EQ(read_bytes(folder / "glyphery-store.json.bad"), bad);
    EXPECT_EQ(read_bytes(file), "{\n  \"favorites\": [\n    \"1F44B\"\n  ]\n}");

    // Once replaced by a good file, later saves leave the kept copy alone.
    write_bytes(folder / "glyphery-store.json.bad", "kept");
    ASSERT_EQ(store->save(), std::nullopt);
    EXPECT_EQ(read_bytes(folder / "glyphery-store.json.bad"), "kept");
  }
}

TEST_F(StoreTest, UnreadableFileOpensEmptyAndIsKeptAside) {
  write_bytes(file, "{\"favorites\": [\"1F600\"]}");
  fs->fault = FaultyFileSystem::Fault::read;
  auto store = open();
  fs->fault = FaultyFileSystem::Fault::none;
  EXPECT_EQ(store->length(), 0u);
  store->set("favorites", StoreValue::array({"1F44B"}));
  ASSERT_EQ(store->save(), std::nullopt);
  EXPECT_EQ(read_bytes(folder / "glyphery-store.json.bad"), "{\"favorites\": [\"1F600\"]}");
}

TEST_F(StoreTest, AFailedSaveKeepsTheOldFileAndTheMemoryCopy) {
  write_bytes(file, "{\n  \"favorites\": []\n}");
  auto store = open();
  store->set("favorites", StoreValue::array({"1F44B"}));
  fs->fault = FaultyFileSystem::Fault::write_midway;
  EXPECT_NE(store->save(), std::nullopt);
  EXPECT_EQ(read_bytes(file), "{\n  \"favorites\": []\n}");

  fs->fault = FaultyFileSystem::Fault::none;
  ASSERT_EQ(store->save(), std::nullopt);
  EXPECT_EQ(read_bytes(file), "{\n  \"favorites\": [\n    \"1F44B\"\n  ]\n}");
}

TEST_F(StoreTest, OperationsFollowTheKeyValueRules) {
  auto store = open();
  store->set("b", 1);
  store->set("a", StoreValue::parse(R"({"y": 1, "x": 2})"));
  store->set("n", nullptr);
  store->set("b", 2);  // keeps its place

  EXPECT_EQ(store->keys(), (std::vector<std::string>{"b", "a", "n"}));
  EXPECT_EQ(store->values(), (std::vector<StoreValue>{2, StoreValue::parse(R"({"y": 1, "x": 2})"), nullptr}));
  EXPECT_EQ(store->entries().front(), (std::pair<std::string, StoreValue>{"b", 2}));
  EXPECT_EQ(store->length(), 3u);
  EXPECT_EQ(store->get("n"), StoreValue(nullptr)) << "a stored null exists";
  EXPECT_TRUE(store->has("n"));
  EXPECT_FALSE(store->get("missing"));

  EXPECT_TRUE(store->erase("b"));
  EXPECT_FALSE(store->erase("b"));
  EXPECT_EQ(store->keys(), (std::vector<std::string>{"a", "n"}));
  store->clear();
  EXPECT_EQ(store->length(), 0u);
  store->set("x", 1);
  store->reset();
  EXPECT_EQ(store->length(), 0u);
}

TEST_F(StoreTest, ReloadReplacesMemoryWithTheFile) {
  auto store = open();
  store->set("a", 1);
  write_bytes(file, "{\"b\": 2}");
  ASSERT_EQ(store->reload(), std::nullopt);
  EXPECT_EQ(store->keys(), std::vector<std::string>{"b"});

  write_bytes(file, "{broken");
  EXPECT_NE(store->reload(), std::nullopt);
  EXPECT_EQ(store->keys(), std::vector<std::string>{"b"}) << "a bad file does not wipe the memory copy";
  ASSERT_EQ(store->save(), std::nullopt);
  EXPECT_EQ(read_bytes(folder / "glyphery-store.json.bad"), "{broken");

  std::filesystem::remove(file);
  ASSERT_EQ(store->reload(), std::nullopt);
  EXPECT_EQ(store->length(), 0u);
}

TEST_F(StoreTest, OpeningClearsTemporaryFilesOfAKilledWriter) {
  write_bytes(folder / ".glyphery-store.json.tmp-q1w2e3", "{\"torn\": ");
  std::filesystem::last_write_time(folder / ".glyphery-store.json.tmp-q1w2e3",
                                   std::filesystem::file_time_type::clock::now() - kStaleTempAge - 1s);
  write_bytes(file, "{\"a\": 1}");
  auto store = open();
  EXPECT_EQ(store->get("a"), StoreValue(1));
  EXPECT_EQ(folder.names(), std::vector<std::string>{"glyphery-store.json"});
}

TEST_F(StoreTest, OpeningLeavesTheTemporaryFileOfASaveUnderWayAlone) {
  // Two running copies over one folder: one saves in a loop while the other keeps opening the
  // store. The opener must not delete the saver's temporary file between write and rename.
  std::atomic<bool> done{false};
  std::atomic<int> failed_saves{0}, saves{0};
  std::string last_error;
  auto disk = real_file_system();
  std::thread saver([&] {
    Store store(file, disk);
    for (int i = 0; i < 300; ++i) {
      store.set("i", i);
      if (auto error = store.save()) {
        if (failed_saves++ == 0) last_error = *error;
      }
      ++saves;
    }
    done = true;
  });
  int opens = 0;
  while (!done) {
    Store other(file, disk);
    ++opens;
  }
  saver.join();
  EXPECT_EQ(failed_saves.load(), 0) << "of " << saves << " saves while the other copy opened " << opens
                                    << " times; first error: " << last_error;
  EXPECT_EQ(open()->get("i"), StoreValue(299));
  EXPECT_EQ(folder.names(), std::vector<std::string>{"glyphery-store.json"});
}

TEST_F(StoreTest, HooksSeeChangesAndExplicitSaves) {
  int changes = 0, saves = 0;
  StoreHooks hooks{[&] { ++changes; }, [&] { ++saves; }};
  Store store(file, fs, hooks);
  store.set("a", 1);
  store.erase("a");
  store.erase("a");  // nothing to remove: no change
  store.clear();
  (void)store.write_file();
  EXPECT_EQ(saves, 0);
  (void)store.save();
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(saves, 1);
}

}  // namespace
}  // namespace glyphery
