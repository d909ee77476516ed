/*
 * Tests how StoreService maps names to shared stores, delays and merges autosaves, and saves what
 * is pending when it ends. Time comes from a ManualClock, so a countdown moves on only when a test
 * advances it, and settle() then waits for the store's queue before anything on disk is checked.
 * The service writes through the fixture's FaultyFileSystem, whose rename count stands for the
 * number of writes. Destroying the service, or calling flush_all(), is the exit save.
 */
#include "core/store/store_service.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "manual_clock.h"
#include "store_test_support.h"

namespace glyphery {
namespace {

using namespace std::chrono_literals;
using testing::FaultyFileSystem;
using testing::ManualClock;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

// The order of the members matters: `file` is built from `folder`, which must exist first.
// Services are created inside the tests, so they end before the runtime, the clock and the folder
// they work with.
class StoreServiceTest : public ::testing::Test {
 protected:
  TempFolder folder;
  TaskRuntime runtime{2};
  std::shared_ptr<FaultyFileSystem> fs = std::make_shared<FaultyFileSystem>();
  std::filesystem::path file = folder / "glyphery-store.json";
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();

  // Shares the fixture's file system and clock, so a test can switch faults or move time while the
  // service is running.
  std::unique_ptr<StoreService> make_service(std::chrono::milliseconds delay = 100ms) {
    return std::make_unique<StoreService>(folder.path(), runtime, StoreServiceOptions{delay, fs, {}, clock});
  }

  // Lets the countdowns see the clock as moved so far, then waits until `rid`'s queue has run
  // everything handed to it before: a save that came due has been written by then.
  static void settle(ManualClock& clock, StoreService& service, StoreHandle rid) {
    // The order counts: once the countdowns have caught up, a due save is already in the queue,
    // and the marker posted below lands behind it. A failed ASSERT leaves just this helper; the
    // calling test runs on.
    ASSERT_TRUE(clock.settle()) << "the autosave timer does not run";
    // Shared with the posted task, which may still run after this function has given up waiting.
    auto drained = std::make_shared<std::promise<void>>();
    auto done = drained->get_future();
    ASSERT_TRUE(service.post(rid, [drained] { drained->set_value(); }));
    ASSERT_EQ(done.wait_for(30s), std::future_status::ready) << "the store's queue does not run";
  }

  static StoreService::Opened open(StoreService& service, std::string_view name) {
    auto opened = service.open(name);
    // Records the message first, because std::get on the next line throws when the variant holds
    // an error and so ends the test.
    if (auto* error = std::get_if<std::string>(&opened)) ADD_FAILURE() << *error;
    return std::get<StoreService::Opened>(opened);
  }
};

TEST_F(StoreServiceTest, TheSameFileGivesTheSameStore) {
  auto service = make_service();
  auto first = open(*service, "glyphery-store.json");
  // No folder "sub" exists here, so the path has to be resolved as text for this name to match the
  // first.
  auto again = open(*service, "./sub/../glyphery-store.json");
  auto absolute = open(*service, file.string());
  auto other = open(*service, "other.json");
  EXPECT_EQ(again.rid, first.rid);
  EXPECT_EQ(absolute.rid, first.rid);
  EXPECT_EQ(again.store, first.store);
  EXPECT_NE(other.rid, first.rid);
  EXPECT_EQ(service->find("glyphery-store.json"), first.rid);
  EXPECT_EQ(service->find("never-opened.json"), std::nullopt);
  EXPECT_EQ(service->store(first.rid), first.store);
  // An unknown handle gives a null store rather than an error.
  EXPECT_EQ(service->store(9999), nullptr);
}

TEST_F(StoreServiceTest, SimultaneousOpensOfOneFileShareOneStore) {
  auto service = make_service();
  std::vector<std::shared_ptr<Store>> stores(8);
  std::vector<std::thread> threads;
  threads.reserve(stores.size());
  // Each thread fills its own slot of a vector that does not grow, so the slots need no lock; they
  // are read after the joins.
  for (auto& slot : stores) {
    threads.emplace_back(
        [&service, &slot] { slot = std::get<StoreService::Opened>(service->open("glyphery-store.json")).store; });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& store : stores) EXPECT_EQ(store, stores.front());
}

TEST_F(StoreServiceTest, RelativeNamesNeedADataFolder) {
  StoreService service(std::nullopt, runtime, StoreServiceOptions{100ms, fs});
  EXPECT_EQ(std::get<std::string>(service.open("glyphery-store.json")), "no_data_folder");
  // An empty name is refused for its own sake, even though the data folder is missing too. An
  // absolute path needs no data folder and still opens.
  EXPECT_EQ(std::get<std::string>(service.open("")), "invalid_path");
  EXPECT_TRUE(std::holds_alternative<StoreService::Opened>(service.open(file.string())));
}

TEST_F(StoreServiceTest, AutosaveWritesOffTheCallersThreadOnceTheDelayRunsOut) {
  auto service = make_service(100ms);
  auto opened = open(*service, "glyphery-store.json");
  opened.store->set("favorites", StoreValue::array({"1F44B"}));

  // 99 ms leaves the 100 ms delay one short. Settling first means that a missing file shows
  // nothing was due, not that a write was late.
  clock->advance(99ms);
  settle(*clock, *service, opened.rid);
  EXPECT_FALSE(std::filesystem::exists(file)) << "written before the delay ran out";

  clock->advance(1ms);
  settle(*clock, *service, opened.rid);
  ASSERT_TRUE(std::filesystem::exists(file)) << "not written once the delay ran out";
  EXPECT_NE(fs->last_writer.load(), std::this_thread::get_id()) << "a change is not written on the caller's thread";
  EXPECT_EQ(read_bytes(file), "{\n  \"favorites\": [\n    \"1F44B\"\n  ]\n}");
  EXPECT_EQ(fs->renames, 1);
}

TEST_F(StoreServiceTest, EveryChangeRestartsTheCountdown) {
  const auto delay = 300ms;
  auto service = make_service(delay);
  auto opened = open(*service, "glyphery-store.json");

  // Twelve changes, each 10 ms short of the delay after the one before: nothing is written.
  for (int i = 0; i < 12; ++i) {
    opened.store->set("recentEmojis", StoreValue::array({std::to_string(i)}));
    clock->advance(delay - 10ms);
    settle(*clock, *service, opened.rid);
    EXPECT_FALSE(std::filesystem::exists(file)) << "written while changes kept coming, at change " << i;
  }
  // 290 ms have passed since the last change, so these 10 complete the 300. One write follows and
  // carries the last value, "11".
  clock->advance(10ms);
  settle(*clock, *service, opened.rid);
  EXPECT_EQ(read_bytes(file), "{\n  \"recentEmojis\": [\n    \"11\"\n  ]\n}");
  // Two further full delays would bring out a countdown that one of the earlier changes had left
  // behind.
  clock->advance(2 * delay);
  settle(*clock, *service, opened.rid);
  EXPECT_EQ(fs->renames, 1) << "one write for the whole burst";
}

TEST_F(StoreServiceTest, AnExplicitSaveCancelsThePendingAutosave) {
  auto service = make_service(100ms);
  auto opened = open(*service, "glyphery-store.json");
  opened.store->set("favorites", StoreValue::array({"1F44B"}));
  ASSERT_EQ(opened.store->save(), std::nullopt);
  EXPECT_EQ(fs->renames, 1);
  // Far beyond the 100 ms delay, so a countdown that was still armed would have to fire and raise
  // the count to 2.
  clock->advance(1h);
  settle(*clock, *service, opened.rid);
  EXPECT_EQ(fs->renames, 1) << "the countdown of the saved change still wrote";
}

TEST_F(StoreServiceTest, ExitSaveWritesWhatIsPending) {
  {
    // The clock is not advanced in this test, so the countdown cannot run out and the file can
    // come only from the end of the service.
    auto service = make_service(10s);
    auto store = open(*service, "glyphery-store.json").store;
    store->set("favorites", StoreValue::array({"1F44B"}));
    // A queued operation is finished before the exit save.
    ASSERT_TRUE(service->post(open(*service, "glyphery-store.json").rid, [store] {
      // Keeps the task busy while the service is being torn down. Its change must still reach the
      // file, so the queue has to drain before the final save.
      std::this_thread::sleep_for(50ms);
      store->set("recentEmojis", StoreValue::array({"2764"}));
    }));
  }  // the service ends here, as at the application's exit
  EXPECT_EQ(read_bytes(file),
            "{\n  \"favorites\": [\n    \"1F44B\"\n  ],\n  \"recentEmojis\": [\n    \"2764\"\n  ]\n}");
}

TEST_F(StoreServiceTest, ExitSaveLeavesStoresWithoutChangesAlone) {
  write_bytes(file, "{\n  \"a\": 1\n}");
  write_bytes(folder / "other.json", "{\"x\": 1}");
  auto service = make_service(10s);
  auto store = open(*service, "glyphery-store.json").store;
  EXPECT_EQ(store->get("a"), StoreValue(1));
  auto other = open(*service, "other.json").store;
  // This store did change, but its own save below leaves nothing pending, so neither store has a
  // reason to write at exit.
  other->set("x", 2);
  ASSERT_EQ(other->save(), std::nullopt);
  // Another running copy saves meanwhile; this copy changed nothing, so it has nothing to write.
  write_bytes(file, "{\n  \"a\": 2\n}");
  // Drops the rename made by the explicit save above, so the later check counts the exit alone.
  fs->renames = 0;
  service.reset();
  EXPECT_EQ(read_bytes(file), "{\n  \"a\": 2\n}");
  EXPECT_EQ(fs->renames, 0);
}

TEST_F(StoreServiceTest, ExitSaveWritesNothingOverAFileItCouldNotRead) {
  write_bytes(file, "{\"favorites\": [\"1F600\"]}");
  // Has to be set before open(), because it is the failed read at opening that makes the store
  // refuse to write later.
  fs->fault = FaultyFileSystem::Fault::read;
  auto service = make_service(10s);
  open(*service, "glyphery-store.json").store->set("favorites", StoreValue::array({"1F44B"}));
  fs->fault = FaultyFileSystem::Fault::none;  // readable again by the exit
  ::testing::internal::CaptureStderr();
  service.reset();
  (void)::testing::internal::GetCapturedStderr();
  // The one-line layout differs from what format_store writes, so even a rewrite with the same
  // values would show up here.
  EXPECT_EQ(read_bytes(file), "{\"favorites\": [\"1F600\"]}");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"glyphery-store.json"});
}

TEST_F(StoreServiceTest, FlushAllRunsOnceAndClosesTheService) {
  auto service = make_service(10s);
  auto opened = open(*service, "glyphery-store.json");
  opened.store->set("a", 1);
  // After this the service takes no more work: post() returns false and open() answers
  // "store_closed", while stores already handed out can still be changed in memory.
  service->flush_all();
  EXPECT_EQ(read_bytes(file), "{\n  \"a\": 1\n}");
  EXPECT_EQ(fs->renames, 1);

  opened.store->set("a", 2);  // the timer is gone: nothing is scheduled
  EXPECT_FALSE(service->post(opened.rid, [] {}));
  EXPECT_EQ(std::get<std::string>(service->open("other.json")), "store_closed");
  service.reset();
  EXPECT_EQ(fs->renames, 1) << "the destructor does not save a second time";
}

TEST_F(StoreServiceTest, AFailedExitSaveIsOnlyLogged) {
  write_bytes(file, "{\n  \"a\": 1\n}");
  auto service = make_service(10s);
  open(*service, "glyphery-store.json").store->set("a", 2);
  // Set after the change is made, so it strikes the save at exit. A destructor cannot return an
  // error, which leaves the log line naming the file as the only report.
  fs->fault = FaultyFileSystem::Fault::rename;
  ::testing::internal::CaptureStderr();
  service.reset();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("glyphery-store.json"), std::string::npos);
  EXPECT_EQ(read_bytes(file), "{\n  \"a\": 1\n}");
}

}  // namespace
}  // namespace glyphery
