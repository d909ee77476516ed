// Two running copies of the program keep one store file: neither may lose what the other saved.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/os/os_files.h"
#include "core/store/store.h"
#include "store_test_support.h"

#if !defined(_WIN32)
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace glyphery {
namespace {

using namespace std::chrono_literals;
using testing::FaultyFileSystem;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;
// Compared without regard to member order, which readers must not rely on.
using Plain = nlohmann::json;
// Text that does not parse makes `Plain::parse` throw, which fails the running test.
Plain plain(const char* text) { return Plain::parse(text); }

// Each test gets its own folder, a store path inside it and one `FaultyFileSystem`. `folder` must
// stay declared before `file`, which is built from it.
class TwoCopiesTest : public ::testing::Test {
 protected:
  TempFolder folder;
  std::filesystem::path file = folder / "glyphery-store.json";
  std::shared_ptr<FaultyFileSystem> fs = std::make_shared<FaultyFileSystem>();

  // Every call builds a separate `Store` on the same path, standing for one more running program.
  // The copies share `fs`, so its counters and injected faults apply to all of them.
  std::unique_ptr<Store> open_copy() { return std::make_unique<Store>(file, fs); }

  // Reads the bytes directly and not through `fs`, so an injected read fault does not affect the
  // check. Content that does not parse records a failure and yields an empty object, which lets
  // the caller's comparison still run.
  Plain on_disk() const {
    auto parsed = parse_store(read_bytes(file));
    EXPECT_TRUE(parsed) << read_bytes(file);
    return Plain::parse(parsed.value_or(StoreValue::object()).dump());
  }

  // Dumps and reparses each member to turn a `StoreValue` into `Plain`, so the result compares
  // with `on_disk()` whatever the member order.
  static Plain memory_of(const Store& store) {
    Plain value = Plain::object();
    for (const auto& [key, member] : store.entries()) value[key] = Plain::parse(member.dump());
    return value;
  }
};

TEST_F(TwoCopiesTest, EachSaveKeepsTheKeysTheOtherCopySaved) {
  for (const bool first_saves_first : {true, false}) {
    SCOPED_TRACE(first_saves_first ? "the first copy saves first" : "the second copy saves first");
    // Rewritten in each round, so the second save order starts from the same two keys and not from
    // the first round's result.
    write_bytes(file, "{\n  \"optimizerHistory\": [],\n  \"theme\": \"暗\"\n}");
    // Both copies open before either saves, so neither has the other's key in memory. The later
    // save can only get it by reading the file again.
    auto first = open_copy();
    auto second = open_copy();
    first->set("favorites", StoreValue::array({"1F44B"}));
    second->set("recentEmojis", StoreValue::array({"2764"}));

    Store& early = first_saves_first ? *first : *second;
    Store& late = first_saves_first ? *second : *first;
    ASSERT_EQ(early.save(), std::nullopt);
    ASSERT_EQ(late.save(), std::nullopt);

    const Plain expected =
        Plain::parse(R"({"optimizerHistory": [], "theme": "暗", "favorites": ["1F44B"], "recentEmojis": ["2764"]})");
    EXPECT_EQ(on_disk(), expected);
    EXPECT_EQ(memory_of(late), expected) << "after a save the memory copy is what was written";
    // Two keys from the file plus its own make 3; the fourth arrives with the reload below.
    EXPECT_EQ(memory_of(early).size(), 3u) << "the early saver has not read the other's key yet";
    ASSERT_EQ(early.reload(), std::nullopt);
    EXPECT_EQ(memory_of(early), expected);
  }
}

TEST_F(TwoCopiesTest, ASaveWritesOnlyTheKeysThisCopyChangedSinceItLastRead) {
  write_bytes(file, R"({"a": 1, "b": 2, "shared": 0})");
  auto first = open_copy();
  auto second = open_copy();

  // After this copy's save the file holds b = 2 and shared = 1. The second copy still has "a" in
  // memory, so writing its whole memory would bring the key back.
  first->erase("a");
  first->set("shared", 1);
  ASSERT_EQ(first->save(), std::nullopt);
  second->set("shared", 2);  // both changed it: the later save wins
  ASSERT_EQ(second->save(), std::nullopt);
  EXPECT_EQ(on_disk(), plain(R"({"b": 2, "shared": 2})")) << "the deletion is not undone";

  // The first copy's saved keys are no longer its changes: a later save does not write them again.
  first->set("c", 3);
  // Had "shared" stayed among this copy's changes, this save would put 1 back over the 2 that the
  // second copy wrote.
  ASSERT_EQ(first->save(), std::nullopt);
  EXPECT_EQ(on_disk(), plain(R"({"b": 2, "shared": 2, "c": 3})"));
  EXPECT_EQ(memory_of(*first), on_disk());

  // A save without changes writes what the file holds and brings the memory copy up to date.
  second->set("d", 4);
  ASSERT_EQ(second->save(), std::nullopt);
  ASSERT_EQ(first->save(), std::nullopt);
  EXPECT_EQ(memory_of(*first), plain(R"({"b": 2, "shared": 2, "c": 3, "d": 4})"));
}

TEST_F(TwoCopiesTest, ClearDeletesEveryKeyOfTheFile) {
  write_bytes(file, R"({"a": 1, "b": 2})");
  auto first = open_copy();
  auto second = open_copy();
  second->set("c", 3);
  ASSERT_EQ(second->save(), std::nullopt);
  // This copy has never read "c", which is already in the file. The clear must therefore cover
  // keys found later on disk, not just the "a" and "b" it knows.
  first->clear();
  first->set("favorites", StoreValue::array());
  ASSERT_EQ(first->reload(), std::nullopt);
  EXPECT_EQ(memory_of(*first), plain(R"({"favorites": []})")) << "the clear is an unsaved change";
  ASSERT_EQ(first->save(), std::nullopt);
  EXPECT_EQ(on_disk(), plain(R"({"favorites": []})"));
}

TEST_F(TwoCopiesTest, ReloadNeverDropsAnUnsavedChange) {
  write_bytes(file, R"({"favorites": ["1F600"], "old": true})");
  auto first = open_copy();
  auto second = open_copy();
  second->set("favorites", StoreValue::array({"2764"}));
  second->set("recentEmojis", StoreValue::array({"1F44B"}));
  ASSERT_EQ(second->save(), std::nullopt);

  // Both copies have now changed "favorites". The reload has to keep this copy's list and its
  // deletion of "old", though the file still holds other values for both.
  first->set("favorites", StoreValue::array({"1F600", "1F680"}));
  first->erase("old");
  ASSERT_EQ(first->reload(), std::nullopt);
  EXPECT_EQ(first->get("favorites"), StoreValue::array({"1F600", "1F680"}));
  EXPECT_EQ(first->get("recentEmojis"), StoreValue::array({"1F44B"})) << "the other copy's key is seen";
  EXPECT_FALSE(first->has("old"));

  // Still unsaved after the reload: the next save writes them.
  ASSERT_EQ(first->save(), std::nullopt);
  EXPECT_EQ(on_disk(), plain(R"({"favorites": ["1F600", "1F680"], "recentEmojis": ["1F44B"]})"));
}

TEST_F(TwoCopiesTest, ARereadThatFailsWritesNothingAndKeepsTheChange) {
  write_bytes(file, R"({"a": 1})");
  auto store = open_copy();
  store->set("b", 2);
  // Set after the store has opened, so the read that fails is the one inside `save()`. It keeps
  // failing until the fault is reset.
  fs->fault = FaultyFileSystem::Fault::read;
  EXPECT_NE(store->save(), std::nullopt);
  EXPECT_EQ(read_bytes(file), R"({"a": 1})");
  EXPECT_EQ(fs->renames, 0);

  fs->fault = FaultyFileSystem::Fault::none;
  // "b" is not set again: it reaches the file only if the failed save left it marked as unsaved.
  ASSERT_EQ(store->save(), std::nullopt);
  EXPECT_EQ(on_disk(), plain(R"({"a": 1, "b": 2})"));
}

TEST_F(TwoCopiesTest, AMalformedFileFoundBySaveIsKeptAsideAndReplacedByThisCopysValues) {
  write_bytes(file, R"({"a": 1})");
  auto store = open_copy();
  store->set("b", 2);
  // Nothing can be merged from this text, so "a", which this copy read earlier and never changed,
  // must come from its memory.
  write_bytes(file, "{\"a\": 1, \"b\"");  // another program broke it meanwhile
  ASSERT_EQ(store->save(), std::nullopt);
  EXPECT_EQ(on_disk(), plain(R"({"a": 1, "b": 2})"));
  std::vector<std::string> kept;
  for (const auto& name : folder.names()) {
    if (name.starts_with("glyphery-store.json.bad-")) kept.push_back(name);
  }
  // Exactly one file is set aside, and it holds the broken bytes unaltered.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(read_bytes(folder / kept[0]), "{\"a\": 1, \"b\"");
}

TEST_F(TwoCopiesTest, SavesFromTwoThreadsAtOnceLoseNoKey) {
  // Each copy's saves overlap the other's; without the lock one re-reads before the other renames.
  constexpr int kKeys = 40;
  // Each thread builds its own `Store` on the real file system, so the two meet only at the file.
  // The tags keep the names apart: a0 to a39 and b0 to b39.
  auto saver = [this](const std::string& tag, std::string& failure) {
    Store copy(file, real_file_system());
    for (int i = 0; i < kKeys; ++i) {
      copy.set(tag + std::to_string(i), i);
      // Keeps the first error only. Each thread writes its own string, which is read after the
      // joins.
      if (auto error = copy.save(); error && failure.empty()) failure = *error;
    }
  };
  std::string failure_a, failure_b;
  std::thread a(saver, "a", std::ref(failure_a));
  std::thread b(saver, "b", std::ref(failure_b));
  a.join();
  b.join();
  EXPECT_EQ(failure_a, "");
  EXPECT_EQ(failure_b, "");
  // 2 * 40 = 80 keys; one lost update would leave fewer.
  EXPECT_EQ(on_disk().size(), 2u * kKeys);
  EXPECT_TRUE(std::filesystem::exists(folder / "glyphery-store.json.lock")) << "the lock file sits beside the store";
}

#if !defined(_WIN32)
// The other copy as a real process: it takes the lock, reports that it holds it, waits for a byte
// on `go`, then writes its own key under the lock as its save would and lets go.
pid_t run_other_copy(const std::filesystem::path& file, int ready_fd, int go_fd) {
  // The parent returns here with the child's id, or -1 when the fork failed. The child leaves
  // through `_exit`, so it never runs the copied fixture's destructors, which would delete the
  // folder the parent still uses. Statuses 3, 4 and 5 tell which step failed.
  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  os::LockedFile held = os::lock_file(lock_file_of(file), 10s);
  if (held.handle < 0) ::_exit(3);
  (void)!::write(ready_fd, "r", 1);
  char byte;
  if (::read(go_fd, &byte, 1) != 1) ::_exit(4);
  auto disk = real_file_system();
  // Replaces the whole file without merging, which loses nothing because the file does not exist
  // yet in these tests.
  if (replace_file_atomically(*disk, file, "{\n  \"other\": true\n}")) ::_exit(5);
  os::unlock_file(held.handle);
  ::_exit(0);
}

// Test bodies start with the lock already held by the child, and the store file still absent. The
// child writes and exits only after `release_and_reap()`.
class OtherProcessTest : public TwoCopiesTest {
 protected:
  int ready[2] = {-1, -1};
  int go[2] = {-1, -1};
  // Above 0 while a child still has to be reaped.
  pid_t other = -1;

  void SetUp() override {
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(go), 0);
    // Both pipes must exist before the fork for the child to inherit their ends.
    other = run_other_copy(file, ready[1], go[0]);
    ASSERT_GT(other, 0);
    char byte;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the other process never took the lock";
  }
  void TearDown() override {
    // A test that stopped early leaves the child blocked on `go`; it is let go and reaped before
    // the folder is removed.
    if (other > 0) release_and_reap();
    for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
  }
  // Lets the other process write and finish; its exit status.
  int release_and_reap() {
    (void)!::write(go[1], "g", 1);
    int status = 0;
    ::waitpid(other, &status, 0);
    // Keeps `TearDown` from releasing and waiting a second time.
    other = -1;
    // -1 stands for a child that did not exit normally, such as one ended by a signal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(OtherProcessTest, ASaveWaitsForTheOtherProcessAndThenMergesWithWhatItWrote) {
  Store store(file, fs, {}, StoreOptions{60s, {}});
  store.set("mine", 1);
  // Starts as an error, so the later check passes only if `save()` really returned success.
  FileError result = std::string("not finished");
  // Runs on its own thread because the save blocks until this thread lets the child go.
  std::thread saving([&] { result = store.save(); });
  // The save asks for the lock before it writes anything; one that does not write first.
  ASSERT_TRUE(testing::wait_until([&] { return fs->lock_calls > 0 || fs->renames > 0; }));
  EXPECT_EQ(fs->renames, 0) << "saved without taking the lock";
  // Must come before the release. Otherwise the save could get the lock rightfully and still be
  // counted in `granted_while_held`.
  fs->holder_gone = true;
  EXPECT_EQ(release_and_reap(), 0);
  saving.join();
  ASSERT_EQ(result, std::nullopt);
  EXPECT_EQ(fs->granted_while_held, 0) << "the lock was granted while the other process held it";
  EXPECT_EQ(fs->lock_refusals, 0);
  EXPECT_EQ(on_disk(), plain(R"({"other": true, "mine": 1})"));
}

TEST_F(OtherProcessTest, ASaveGivesUpAfterItsWaitAndWritesNothing) {
  Store store(file, fs, {}, StoreOptions{300ms, {}});
  store.set("mine", 1);
  // Safe to call on this thread: the child keeps the lock throughout, so the save returns once its
  // 300ms are over.
  EXPECT_EQ(store.save(), std::optional<std::string>(kStoreLocked));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(store.has_unsaved_changes());
  EXPECT_EQ(release_and_reap(), 0);
  // The same store retries without a new `set`, and merges with the key the child has written
  // meanwhile.
  ASSERT_EQ(store.save(), std::nullopt);
  EXPECT_EQ(on_disk(), plain(R"({"other": true, "mine": 1})"));
}
#endif

}  // namespace
}  // namespace glyphery
