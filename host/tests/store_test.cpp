#include "core/store/store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "store_test_support.h"

namespace glyphery {
namespace {

using namespace std::chrono_literals;
using testing::FaultyFileSystem;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

// `file` is derived from `folder` and therefore has to be declared after it.
class StoreTest : public ::testing::Test {
 protected:
  TempFolder folder;
  std::filesystem::path file = folder / "glyphery-store.json";
  std::shared_ptr<FaultyFileSystem> fs = std::make_shared<FaultyFileSystem>();

  // Each call builds a separate Store that reads the file at once, so a test must write the file
  // and set any read fault beforehand.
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
  // Replacing a value keeps the member's place, second after "theme", while the new key below goes
  // to the end.
  store->set("favorites", StoreValue::array({"1F44B"}));
  store->set("recentEmojis", StoreValue::array());
  ASSERT_EQ(store->save(), std::nullopt);
  // Values and order of the unknown member survive, but not its layout: the one-line array comes
  // back with one element per line.
  EXPECT_EQ(read_bytes(file),
            "{\n  \"theme\": {\n    \"z\": \"暗\",\n    \"a\": [\n      1,\n      2.5,\n      null\n    ]\n  },\n"
            "  \"favorites\": [\n    \"1F44B\"\n  ],\n  \"recentEmojis\": []\n}");
}

TEST_F(StoreTest, MissingFileOpensEmptyAndSaveCreatesNoBadCopy) {
  auto store = open();
  EXPECT_EQ(store->length(), 0u);
  // An explicit save writes even though nothing was changed, which is how a missing file becomes
  // "{}".
  ASSERT_EQ(store->save(), std::nullopt);
  EXPECT_EQ(read_bytes(file), "{}");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"glyphery-store.json"});
}

// The names in the folder that hold a kept-aside store file.
std::vector<std::string> kept_aside_names(const TempFolder& folder) {
  std::vector<std::string> kept;
  for (const auto& name : folder.names()) {
    // The prefix ends in a hyphen, so a plain "glyphery-store.json.bad" is not counted.
    if (name.starts_with("glyphery-store.json.bad-")) kept.push_back(name);
  }
  return kept;
}

TEST_F(StoreTest, MalformedFileOpensEmptyAndIsKeptAsideByTheNextSave) {
  // Four ways to be malformed: cut off, empty, valid JSON that is not an object, and bytes that
  // are not UTF-8.
  const std::vector<std::string> bad_files = {"{\"favorites\": [\"1F600\"", "", "[\"1F600\"]", "\xff\xfe garbage"};
  for (const std::string& bad : bad_files) {
    SCOPED_TRACE(bad);
    // Overwrites the good file left by the previous round; the new Store below then meets the bad
    // text at opening.
    write_bytes(file, bad);
    auto store = open();
    EXPECT_EQ(store->length(), 0u);
    EXPECT_FALSE(store->get("favorites"));

    store->set("favorites", StoreValue::array({"1F44B"}));
    // Kept files pile up over the rounds, from none to four, so the check is for one more than
    // before rather than a fixed number.
    const auto kept_before = kept_aside_names(folder);
    ASSERT_EQ(store->save(), std::nullopt);
    EXPECT_EQ(read_bytes(file), "{\n  \"favorites\": [\n    \"1F44B\"\n  ]\n}");
    const auto kept_after = kept_aside_names(folder);
    ASSERT_EQ(kept_after.size(), kept_before.size() + 1) << "one more kept-aside file";

    // Once replaced by a good file, later saves keep nothing aside.
    ASSERT_EQ(store->save(), std::nullopt);
    EXPECT_EQ(kept_aside_names(folder), kept_after);
  }
  // Every bad file is kept, each under its own name, however quickly they followed each other.
  std::vector<std::string> kept_contents;
  for (const auto& name : kept_aside_names(folder)) kept_contents.push_back(read_bytes(folder / name));
  // Both sides are sorted because files kept within the same second differ only by a number, and
  // the order of their names is not what is being tested.
  std::sort(kept_contents.begin(), kept_contents.end());
  std::vector<std::string> expected = bad_files;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(kept_contents, expected);
}

TEST_F(StoreTest, AKeptAsideFileNeverReplacesAnEarlierOne) {
  // An existing file with a similar name but no time stamp; the save must neither reuse nor touch
  // it.
  write_bytes(folder / "glyphery-store.json.bad", "kept by an older version");
  write_bytes(file, "{broken");
  auto store = open();
  store->set("favorites", StoreValue::array({"1F44B"}));
  ASSERT_EQ(store->save(), std::nullopt);
  EXPECT_EQ(read_bytes(folder / "glyphery-store.json.bad"), "kept by an older version");
  const auto kept = kept_aside_names(folder);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(read_bytes(folder / kept[0]), "{broken");
  // The name tells when: "glyphery-store.json.bad-" and a UTC time such as 20261214T221500Z.
  EXPECT_EQ(kept[0].size(), std::string("glyphery-store.json.bad-20261214T221500Z").size()) << kept[0];
}

// A read that fails for another reason than a missing file: a reader holding the file without
// sharing it (a virus scanner, a backup tool), no permission, a folder in its place.
TEST_F(StoreTest, AReadThatFailsForAMomentIsTriedAgain) {
  write_bytes(file, "{\n  \"favorites\": [\n    \"1F600\"\n  ]\n}");
  // Used up while the store opens: two reads fail and the third brings the content. If the store
  // had given up earlier, the save below would be refused as "store_unwritable".
  fs->failing_reads = 2;
  auto store = open();
  EXPECT_EQ(store->get("favorites"), StoreValue::array({"1F600"}));
  store->set("recentEmojis", StoreValue::array({"2764"}));
  ASSERT_EQ(store->save(), std::nullopt);
  EXPECT_EQ(read_bytes(file),
            "{\n  \"favorites\": [\n    \"1F600\"\n  ],\n  \"recentEmojis\": [\n    \"2764\"\n  ]\n}");
}

// What a store whose file could not be read must do for the rest of the run: refuse every write
// (the explicit save and the autosave's), and neither replace nor move the file, also once the
// file has become readable again.
void expect_left_alone(Store& store, const TempFolder& folder, const std::function<std::string()>& on_disk,
                       const std::function<void()>& make_readable) {
  EXPECT_EQ(store.length(), 0u);
  // Changing the store still works; what is refused is writing, so nothing the user does in this
  // run is lost from memory.
  store.set("favorites", StoreValue::array({"1F44B"}));
  EXPECT_EQ(store.save(), std::optional<std::string>("store_unwritable"));
  EXPECT_EQ(store.write_file(), std::optional<std::string>("store_unwritable"));
  // The refusal is settled at opening and not checked again. The memory copy was built without the
  // file's content, so saving it now would wipe out favorites the store has never seen.
  make_readable();
  EXPECT_EQ(store.save(), std::optional<std::string>("store_unwritable"));
  EXPECT_EQ(store.get("favorites"), StoreValue::array({"1F44B"})) << "the change stays in memory";
  EXPECT_EQ(folder.names(), std::vector<std::string>{"glyphery-store.json"}) << "nothing kept aside or left over";
  EXPECT_EQ(on_disk(), "{\"favorites\": [\"1F600\"]}");
}

TEST_F(StoreTest, AFileThatCannotBeReadIsLeftAloneForTheRun) {
  {
    SCOPED_TRACE("held by another program (every read fails)");
    TempFolder held;
    const auto held_file = held / "glyphery-store.json";
    write_bytes(held_file, "{\"favorites\": [\"1F600\"]}");
    auto faulty = std::make_shared<FaultyFileSystem>();
    faulty->fault = FaultyFileSystem::Fault::read;
    Store store(held_file, faulty);
    // The constructor does the reading, so the count already covers its retries before a single
    // operation is called.
    EXPECT_GE(faulty->reads, 2) << "the read was tried again";
    expect_left_alone(
        store, held, [&] { return read_bytes(held_file); }, [&] { faulty->fault = FaultyFileSystem::Fault::none; });
  }
  {
    SCOPED_TRACE("a folder in its place");
    TempFolder folder_in_place;
    const auto in_place = folder_in_place / "glyphery-store.json";
    std::filesystem::create_directory(in_place);
    // The folder cannot hold text itself, so a file inside it shows whether the folder was moved
    // or replaced.
    write_bytes(in_place / "inside", "{\"favorites\": [\"1F600\"]}");
    Store store(in_place, real_file_system());
    // The last argument does nothing, because a folder does not become readable as a file; the
    // second save simply has to be refused again.
    expect_left_alone(
        store, folder_in_place, [&] { return read_bytes(in_place / "inside"); }, [] {});
  }
}

TEST_F(StoreTest, AFileWithoutReadPermissionIsLeftAloneForTheRun) {
  write_bytes(file, "{\"favorites\": [\"1F600\"]}");
  std::filesystem::permissions(file, std::filesystem::perms::none);
  // Tries the permission out instead of asking which user or platform this is: if the file opens
  // anyway, the case cannot be set up here and the test is skipped.
  if (std::ifstream(file).is_open()) {
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    GTEST_SKIP() << "this process reads files without read permission (root, or Windows): the folder and "
                    "held-file cases of AFileThatCannotBeReadIsLeftAloneForTheRun cover it";
  }
  Store store(file, real_file_system());
  expect_left_alone(
      store, folder,
      [&] {
        // Permission has to be back before the bytes can be read, whether or not make_readable has
        // run.
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        return read_bytes(file);
      },
      [&] { std::filesystem::permissions(file, std::filesystem::perms::owner_all); });
}

TEST_F(StoreTest, AFailedSaveKeepsTheOldFileAndTheMemoryCopy) {
  write_bytes(file, "{\n  \"favorites\": []\n}");
  auto store = open();
  store->set("favorites", StoreValue::array({"1F44B"}));
  // The write breaks off partway, after which the old bytes must still be in place.
  fs->fault = FaultyFileSystem::Fault::write_midway;
  EXPECT_NE(store->save(), std::nullopt);
  EXPECT_EQ(read_bytes(file), "{\n  \"favorites\": []\n}");

  fs->fault = FaultyFileSystem::Fault::none;
  // No set() is repeated here: the change survived the failed save in memory and goes out with the
  // next one.
  ASSERT_EQ(store->save(), std::nullopt);
  EXPECT_EQ(read_bytes(file), "{\n  \"favorites\": [\n    \"1F44B\"\n  ]\n}");
}

TEST_F(StoreTest, OperationsFollowTheKeyValueRules) {
  auto store = open();
  store->set("b", 1);
  store->set("a", StoreValue::parse(R"({"y": 1, "x": 2})"));
  // A stored null is a value of its own: has() is true and get() returns it, whereas a key that is
  // absent gives an empty result.
  store->set("n", nullptr);
  store->set("b", 2);  // keeps its place

  EXPECT_EQ(store->keys(), (std::vector<std::string>{"b", "a", "n"}));
  EXPECT_EQ(store->values(), (std::vector<StoreValue>{2, StoreValue::parse(R"({"y": 1, "x": 2})"), nullptr}));
  EXPECT_EQ(store->entries().front(), (std::pair<std::string, StoreValue>{"b", 2}));
  EXPECT_EQ(store->length(), 3u);
  EXPECT_EQ(store->get("n"), StoreValue(nullptr)) << "a stored null exists";
  EXPECT_TRUE(store->has("n"));
  EXPECT_FALSE(store->get("missing"));

  // The return value tells whether something was removed, so a second erase of the same key is
  // false.
  EXPECT_TRUE(store->erase("b"));
  EXPECT_FALSE(store->erase("b"));
  EXPECT_EQ(store->keys(), (std::vector<std::string>{"a", "n"}));
  store->clear();
  EXPECT_EQ(store->length(), 0u);
  store->set("x", 1);
  store->reset();
  EXPECT_EQ(store->length(), 0u);
}

TEST_F(StoreTest, ReloadTakesTheFileAndKeepsUnsavedChanges) {
  write_bytes(file, "{\"a\": 1, \"gone\": 0}");
  auto store = open();
  store->set("a", 10);
  store->erase("gone");
  // The file's order now leads: "b" is new and comes first, "a" follows with the unsaved 10
  // instead of the file's 1, and "gone" stays away because its removal is unsaved too.
  write_bytes(file, "{\"b\": 2, \"a\": 1, \"gone\": 0}");
  ASSERT_EQ(store->reload(), std::nullopt);
  EXPECT_EQ(store->entries(), (std::vector<std::pair<std::string, StoreValue>>{{"b", 2}, {"a", 10}}));

  write_bytes(file, "{broken");
  EXPECT_NE(store->reload(), std::nullopt);
  EXPECT_EQ(store->keys(), (std::vector<std::string>{"b", "a"})) << "a bad file does not wipe the memory copy";
  // The failed reload is remembered, so this save sets "{broken" aside just as if the file had
  // been malformed at opening.
  ASSERT_EQ(store->save(), std::nullopt);
  ASSERT_EQ(kept_aside_names(folder).size(), 1u);
  EXPECT_EQ(read_bytes(folder / kept_aside_names(folder)[0]), "{broken");

  // Saved: nothing is unsaved any more, so the file alone counts.
  std::filesystem::remove(file);
  // A missing file is no error for reload(); it counts as an empty one.
  ASSERT_EQ(store->reload(), std::nullopt);
  EXPECT_EQ(store->length(), 0u);
}

TEST_F(StoreTest, OpeningClearsTemporaryFilesOfAKilledWriter) {
  write_bytes(folder / ".glyphery-store.json.tmp-q1w2e3", "{\"torn\": ");
  // Back-dated to one second past kStaleTempAge. With a fresh time stamp the file would pass for a
  // save under way and be left alone.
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
  // A plain string is enough, since the saver alone writes it and it is read after join().
  std::string last_error;
  auto disk = real_file_system();
  std::thread saver([&] {
    Store store(file, disk);
    for (int i = 0; i < 300; ++i) {
      store.set("i", i);
      if (auto error = store.save()) {
        // Keeps the first error, which is closest to the cause; later ones just raise the count.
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
  // The loop runs from 0 to 299, so the last save leaves 299 in the file.
  EXPECT_EQ(open()->get("i"), StoreValue(299));
  EXPECT_EQ(folder.names(), std::vector<std::string>{"glyphery-store.json"});
}

TEST_F(StoreTest, HooksSeeChangesAndExplicitSaves) {
  // Declared before the store, so the counters outlive the hooks that refer to them.
  int changes = 0, saves = 0;
  StoreHooks hooks{[&] { ++changes; }, [&] { ++saves; }};
  Store store(file, fs, hooks);
  store.set("a", 1);
  store.erase("a");
  store.erase("a");  // nothing to remove: no change
  store.clear();
  (void)store.write_file();
  // write_file() writes without calling the save hook, which is reserved for save().
  EXPECT_EQ(saves, 0);
  (void)store.save();
  // The three are the set, the first erase and the clear, which counts although the store was
  // already empty by then.
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(saves, 1);
}

// A save's file work held at one step (the lock another copy keeps, or a disk that stalls in the
// write) until the test lets it go.
class HeldFileSystem : public FaultyFileSystem {
 public:
  enum class Step { lock, write };
  explicit HeldFileSystem(Step step) : step_(step) {}

  FileLock lock(const std::filesystem::path& file, std::chrono::milliseconds wait) override {
    if (step_ == Step::lock) hold();
    return FaultyFileSystem::lock(file, wait);
  }
  FileError write_all(int handle, std::string_view bytes) override {
    if (step_ == Step::write) hold();
    return FaultyFileSystem::write_all(handle, bytes);
  }

  bool wait_until_held() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 30s, [this] { return holding_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  void hold() {
    std::unique_lock lock(mutex_);
    holding_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
  }

  const Step step_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  bool released_ = false;
};

// Lets the held save go when a test ends, whatever failed.
struct ReleaseAtEnd {
  HeldFileSystem& fs;
  ~ReleaseAtEnd() { fs.release(); }
};

// Whether `work` finished while the save is held. If not, the save is let go first, so that the
// futures' ends do not wait for each other.
template <class T>
bool done_while_held(std::future<T>& work, HeldFileSystem& fs) {
  const bool done = work.wait_for(30s) == std::future_status::ready;
  if (!done) fs.release();
  return done;
}

// Reads and changes of the memory copy while a save waits at each step: none of them waits for
// the save, and a change it did not take stays unsaved for the next one.
TEST_F(StoreTest, ValuesAreReadAndChangedWhileASaveWaitsForTheFile) {
  for (const auto step : {HeldFileSystem::Step::lock, HeldFileSystem::Step::write}) {
    SCOPED_TRACE(step == HeldFileSystem::Step::lock ? "waiting for the lock" : "writing");
    std::filesystem::remove(file);
    auto held = std::make_shared<HeldFileSystem>(step);
    Store store(file, held);
    store.set("keepRunning", true);
    std::future<FileError> saving = std::async(std::launch::async, [&store] { return store.save(); });
    const ReleaseAtEnd release_at_end{*held};
    ASSERT_TRUE(held->wait_until_held());

    std::future<std::optional<StoreValue>> reading = std::async(std::launch::async, [&store] {
      store.set("skinTone", "1F3FD");
      return store.get("keepRunning");
    });
    ASSERT_TRUE(done_while_held(reading, *held)) << "the read waited for the save";
    EXPECT_EQ(reading.get(), StoreValue(true));
    EXPECT_EQ(saving.wait_for(0s), std::future_status::timeout);

    held->release();
    ASSERT_EQ(saving.get(), std::nullopt);
    EXPECT_EQ(store.get("skinTone"), StoreValue("1F3FD"));
    if (step == HeldFileSystem::Step::write) {
      // Taken after the save had read the file: written by the next save, not dropped.
      EXPECT_EQ(read_bytes(file), "{\n  \"keepRunning\": true\n}");
      EXPECT_TRUE(store.has_unsaved_changes());
    }
    ASSERT_EQ(store.save(), std::nullopt);
    EXPECT_FALSE(store.has_unsaved_changes());
    EXPECT_EQ(read_bytes(file), "{\n  \"keepRunning\": true,\n  \"skinTone\": \"1F3FD\"\n}");
  }
}

// A failed write gives its changes back, beside those made while it ran.
TEST_F(StoreTest, AFailedSaveKeepsTheChangesMadeWhileItRan) {
  auto held = std::make_shared<HeldFileSystem>(HeldFileSystem::Step::write);
  Store store(file, held);
  store.set("a", 1);
  held->fault = FaultyFileSystem::Fault::write_midway;
  std::future<FileError> saving = std::async(std::launch::async, [&store] { return store.save(); });
  const ReleaseAtEnd release_at_end{*held};
  ASSERT_TRUE(held->wait_until_held());
  std::future<void> changing = std::async(std::launch::async, [&store] { store.set("b", 2); });
  ASSERT_TRUE(done_while_held(changing, *held)) << "the change waited for the save";
  held->release();
  EXPECT_NE(saving.get(), std::nullopt);

  held->fault = FaultyFileSystem::Fault::none;
  ASSERT_EQ(store.save(), std::nullopt);
  EXPECT_EQ(read_bytes(file), "{\n  \"a\": 1,\n  \"b\": 2\n}");
}

}  // namespace
}  // namespace glyphery
