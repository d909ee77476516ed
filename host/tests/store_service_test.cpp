#include "core/store/store_service.h"

#include <gtest/gtest.h>

#include <thread>

#include "store_test_support.h"

namespace glyphery {
namespace {

using namespace std::chrono_literals;
using testing::FaultyFileSystem;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;
using Clock = std::chrono::steady_clock;

class StoreServiceTest : public ::testing::Test {
 protected:
  TempFolder folder;
  TaskRuntime runtime{2};
  std::shared_ptr<FaultyFileSystem> fs = std::make_shared<FaultyFileSystem>();
  std::filesystem::path file = folder / "glyphery-store.json";

  std::unique_ptr<StoreService> make_service(std::chrono::milliseconds delay = 100ms) {
    return std::make_unique<StoreService>(folder.path(), runtime, StoreServiceOptions{delay, fs});
  }

  static StoreService::Opened open(StoreService& service, std::string_view name) {
    auto opened = service.open(name);
    if (auto* error = std::get_if<std::string>(&opened)) ADD_FAILURE() << *error;
    return std::get<StoreService::Opened>(opened);
  }

  // Waits (at most `limit`, generous for a loaded machine) for the store file to exist; yields how
  // long that took.
  std::optional<Clock::duration> wait_for_file(Clock::time_point since, Clock::duration limit = 30s) {
    while (Clock::now() - since < limit) {
      if (std::filesystem::exists(file)) return Clock::now() - since;
      std::this_thread::sleep_for(2ms);
    }
    return std::nullopt;
  }
};

TEST_F(StoreServiceTest, TheSameFileGivesTheSameStore) {
  auto service = make_service();
  auto first = open(*service, "glyphery-store.json");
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
  EXPECT_EQ(service->store(9999), nullptr);
}

TEST_F(StoreServiceTest, SimultaneousOpensOfOneFileShareOneStore) {
  auto service = make_service();
  std::vector<std::shared_ptr<Store>> stores(8);
  std::vector<std::thread> threads;
  threads.reserve(stores.size());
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
  EXPECT_EQ(std::get<std::string>(service.open("")), "invalid_path");
  EXPECT_TRUE(std::holds_alternative<StoreService::Opened>(service.open(file.string())));
}

TEST_F(StoreServiceTest, AutosaveWritesOffTheCallersThreadAfterTheDelay) {
  auto service = make_service(100ms);
  auto opened = open(*service, "glyphery-store.json");
  const auto start = Clock::now();
  opened.store->set("favorites", StoreValue::array({"1F44B"}));

  auto took = wait_for_file(start);
  ASSERT_TRUE(took) << "autosave never wrote";
  EXPECT_GE(*took, 100ms);
  EXPECT_NE(fs->last_writer.load(), std::this_thread::get_id()) << "a change is not written on the caller's thread";
  EXPECT_EQ(read_bytes(file), "{\n  \"favorites\": [\n    \"1F44B\"\n  ]\n}");
}

TEST_F(StoreServiceTest, EveryChangeRestartsTheCountdown) {
  const auto delay = 300ms;
  auto service = make_service(delay);
  auto store = open(*service, "glyphery-store.json").store;

  auto last_change = Clock::now();
  for (int i = 0; i < 12; ++i) {
    const auto changed = Clock::now();
    store->set("recentEmojis", StoreValue::array({std::to_string(i)}));
    const bool written = std::filesystem::exists(file);
    // A stall as long as the delay anywhere since the previous change lets the write happen rightly.
    if (Clock::now() - last_change >= delay) GTEST_SKIP() << "the machine stalled longer than the delay";
    last_change = changed;
    EXPECT_FALSE(written) << "written while changes kept coming, at change " << i;
    std::this_thread::sleep_for(60ms);
  }
  ASSERT_TRUE(wait_for_file(last_change));
  EXPECT_EQ(read_bytes(file), "{\n  \"recentEmojis\": [\n    \"11\"\n  ]\n}");
  std::this_thread::sleep_for(2 * delay);
  EXPECT_EQ(fs->renames, 1) << "one write for the whole burst";
}

TEST_F(StoreServiceTest, AnExplicitSaveCancelsThePendingAutosave) {
  auto service = make_service(100ms);
  auto store = open(*service, "glyphery-store.json").store;
  store->set("favorites", StoreValue::array({"1F44B"}));
  ASSERT_EQ(store->save(), std::nullopt);
  EXPECT_EQ(fs->renames, 1);
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(fs->renames, 1);
}

TEST_F(StoreServiceTest, ExitSaveWritesWhatIsPending) {
  {
    auto service = make_service(10s);
    auto store = open(*service, "glyphery-store.json").store;
    store->set("favorites", StoreValue::array({"1F44B"}));
    // A queued operation is finished before the exit save.
    ASSERT_TRUE(service->post(open(*service, "glyphery-store.json").rid, [store] {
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
  other->set("x", 2);
  ASSERT_EQ(other->save(), std::nullopt);
  // Another running copy saves meanwhile; this copy changed nothing, so it has nothing to write.
  write_bytes(file, "{\n  \"a\": 2\n}");
  fs->renames = 0;
  service.reset();
  EXPECT_EQ(read_bytes(file), "{\n  \"a\": 2\n}");
  EXPECT_EQ(fs->renames, 0);
}

TEST_F(StoreServiceTest, ExitSaveWritesNothingOverAFileItCouldNotRead) {
  write_bytes(file, "{\"favorites\": [\"1F600\"]}");
  fs->fault = FaultyFileSystem::Fault::read;
  auto service = make_service(10s);
  open(*service, "glyphery-store.json").store->set("favorites", StoreValue::array({"1F44B"}));
  fs->fault = FaultyFileSystem::Fault::none;  // readable again by the exit
  ::testing::internal::CaptureStderr();
  service.reset();
  (void)::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_bytes(file), "{\"favorites\": [\"1F600\"]}");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"glyphery-store.json"});
}

TEST_F(StoreServiceTest, FlushAllRunsOnceAndClosesTheService) {
  auto service = make_service(10s);
  auto opened = open(*service, "glyphery-store.json");
  opened.store->set("a", 1);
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
  fs->fault = FaultyFileSystem::Fault::rename;
  ::testing::internal::CaptureStderr();
  service.reset();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("glyphery-store.json"), std::string::npos);
  EXPECT_EQ(read_bytes(file), "{\n  \"a\": 1\n}");
}

}  // namespace
}  // namespace glyphery
