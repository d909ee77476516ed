/*
 * Exercises the store commands by name through a CommandTable, against a StoreService working in a
 * temporary folder. The fixture's call() turns a command's asynchronous reply into a return value
 * and checks that exactly one reply came; ok() adds the demand that it succeeded. Tests first get
 * a handle from load() and pass it as `rid` to the later commands. The file in the folder is
 * written and read directly, to play another program's part and to see what was really saved.
 */
#include "core/store/store_commands.h"

#include <gtest/gtest.h>

#include <future>

#include "store_test_support.h"

namespace glyphery {
namespace {

using namespace std::chrono_literals;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

class StoreCommandsTest : public ::testing::Test {
 protected:
  // The order matters: the service is built from the folder and the runtime, so both must be
  // constructed before it and destroyed after it.
  TempFolder folder;
  TaskRuntime runtime{2};
  StoreService service{folder.path(), runtime, StoreServiceOptions{10s, nullptr}};
  CommandTable table;

  void SetUp() override { register_store_commands(table, service); }

  Outcome call(const std::string& name, const Json& args) {
    const Handler* handler = table.find(name);
    if (handler == nullptr) {
      ADD_FAILURE() << name << " is not registered";
      return Outcome::failure("unregistered");
    }
    // Shared with the reply because that can outlive this call: after a timeout below, a late
    // reply must still find a live promise and counter.
    auto promise = std::make_shared<std::promise<Outcome>>();
    auto calls = std::make_shared<std::atomic<int>>(0);
    CommandTable::call(*handler, args, [promise, calls](Outcome outcome) {
      // Only the first reply fills the promise, since a second set_value would throw on the thread
      // that replies. Further replies are just counted.
      if (calls->fetch_add(1) == 0) promise->set_value(std::move(outcome));
    });
    auto future = promise->get_future();
    if (future.wait_for(5s) != std::future_status::ready) {
      ADD_FAILURE() << name << " never replied";
      return Outcome::failure("timeout");
    }
    Outcome outcome = future.get();
    // A second reply would come from the same task on the opening queue or the store's queue:
    // once a task posted after it has run on each, any second reply has come.
    drain([this](auto marker) { return service.post_open(std::move(marker)); });
    // Tests also pass handles of the wrong kind, such as "1", -1 or 1.5. Those name no store queue
    // to wait for, and reading them as a handle would throw or give a wrong number.
    if (args.is_object() && args.contains("rid") && args["rid"].is_number_unsigned()) {
      const auto rid = args["rid"].get<StoreHandle>();
      drain([this, rid](auto marker) { return service.post(rid, std::move(marker)); });
    }
    EXPECT_EQ(calls->load(), 1) << name << " replied more than once";
    return outcome;
  }

  // Waits until a task posted through `post` now has run (nothing to wait for if it is refused).
  template <class Post>
  static void drain(Post post) {
    // The posted task holds the promise through a shared pointer, so it stays valid even if the
    // wait below gives up before the task runs.
    auto ran = std::make_shared<std::promise<void>>();
    auto done = ran->get_future();
    if (!post(std::function<void()>([ran] { ran->set_value(); }))) return;
    EXPECT_EQ(done.wait_for(30s), std::future_status::ready) << "a store queue does not run";
  }

  // A failure is recorded but does not stop the test: the error value is returned, and the
  // caller's comparison then runs against it.
  Json ok(const std::string& name, const Json& args) {
    Outcome outcome = call(name, args);
    EXPECT_TRUE(outcome.ok) << name << " " << args.dump() << " failed: " << outcome.value.dump();
    return outcome.value;
  }

  Json load() { return ok("store_load", {{"path", "glyphery-store.json"}}); }
};

TEST_F(StoreCommandsTest, TheOperationsWorkThroughTheTable) {
  write_bytes(folder / "glyphery-store.json", "{\"kept\": \"其他\"}");
  Json rid = load();
  ASSERT_TRUE(rid.is_number_unsigned());
  // Loading a file that is already open gives back its handle, and store_get_store only looks one
  // up: for "other.json", which nobody loaded, it answers null.
  EXPECT_EQ(load(), rid) << "the same file gives the same handle";
  EXPECT_EQ(ok("store_get_store", {{"path", "glyphery-store.json"}}), rid);
  EXPECT_EQ(ok("store_get_store", {{"path", "other.json"}}), nullptr);

  // In this JSON library's braces, {"1F44B"} is an array with one string, so the value stored is
  // ["1F44B"].
  EXPECT_EQ(ok("store_set", {{"rid", rid}, {"key", "favorites"}, {"value", {"1F44B"}}}), nullptr);
  EXPECT_EQ(ok("store_set", {{"rid", rid}, {"key", "nothing"}, {"value", nullptr}}), nullptr);
  // The reply is a pair of value and presence. The second part tells a stored null, [null, true],
  // from a key that is absent, [null, false].
  EXPECT_EQ(ok("store_get", {{"rid", rid}, {"key", "favorites"}}), Json::parse(R"([["1F44B"], true])"));
  EXPECT_EQ(ok("store_get", {{"rid", rid}, {"key", "nothing"}}), Json::parse("[null, true]"));
  EXPECT_EQ(ok("store_get", {{"rid", rid}, {"key", "absent"}}), Json::parse("[null, false]"));
  EXPECT_EQ(ok("store_has", {{"rid", rid}, {"key", "favorites"}}), true);
  EXPECT_EQ(ok("store_has", {{"rid", rid}, {"key", "absent"}}), false);
  // Keys keep the order in which they arrived: "kept" from the file, then the two that were set.
  // The values and entries below follow the same order.
  EXPECT_EQ(ok("store_keys", {{"rid", rid}}), Json::parse(R"(["kept", "favorites", "nothing"])"));
  EXPECT_EQ(ok("store_values", {{"rid", rid}}), Json::parse(R"(["其他", ["1F44B"], null])"));
  EXPECT_EQ(ok("store_entries", {{"rid", rid}}),
            Json::parse(R"([["kept", "其他"], ["favorites", ["1F44B"]], ["nothing", null]])"));
  EXPECT_EQ(ok("store_length", {{"rid", rid}}), 3);
  // The reply tells whether the key was there, so deleting it a second time gives false without
  // being an error.
  EXPECT_EQ(ok("store_delete", {{"rid", rid}, {"key", "nothing"}}), true);
  EXPECT_EQ(ok("store_delete", {{"rid", rid}, {"key", "nothing"}}), false);

  EXPECT_EQ(ok("store_save", {{"rid", rid}}), nullptr);
  // Compared byte for byte: keys in store order, two spaces per level, non-ASCII text written as
  // it is, and no newline at the end.
  EXPECT_EQ(read_bytes(folder / "glyphery-store.json"),
            "{\n  \"kept\": \"其他\",\n  \"favorites\": [\n    \"1F44B\"\n  ]\n}");

  EXPECT_EQ(ok("store_clear", {{"rid", rid}}), nullptr);
  EXPECT_EQ(ok("store_length", {{"rid", rid}}), 0);
  EXPECT_EQ(ok("store_reload", {{"rid", rid}}), nullptr);
  EXPECT_EQ(ok("store_length", {{"rid", rid}}), 0) << "the clear is not saved yet: a reload keeps it";
  // The file still has the old content, so neither the clear nor the reload wrote to it.
  EXPECT_EQ(read_bytes(folder / "glyphery-store.json"),
            "{\n  \"kept\": \"其他\",\n  \"favorites\": [\n    \"1F44B\"\n  ]\n}");
  EXPECT_EQ(ok("store_reset", {{"rid", rid}}), nullptr);
  EXPECT_EQ(ok("store_length", {{"rid", rid}}), 0);

  // Text that does not parse makes the reload fail with an error of its own.
  write_bytes(folder / "glyphery-store.json", "{broken");
  EXPECT_EQ(call("store_reload", {{"rid", rid}}).value, "reload_failed");
}

TEST_F(StoreCommandsTest, CallsOnOneStoreRunInTheOrderMade) {
  Json rid = load();
  // Fired without waiting, as a page may do: the last write wins.
  std::vector<std::future<void>> pending;
  // Each value is larger than the one before, so the final read shows the order: if two writes to
  // this store could swap, something other than 49 could be left at the end.
  for (int i = 0; i < 50; ++i) {
    auto done = std::make_shared<std::promise<void>>();
    pending.push_back(done->get_future());
    CommandTable::call(*table.find("store_set"), {{"rid", rid}, {"key", "n"}, {"value", i}},
                       [done](const Outcome&) { done->set_value(); });
  }
  // Every reply must have come before the read, and a promise that is never fulfilled fails here
  // after 5 s instead of hanging the test.
  for (auto& p : pending) ASSERT_EQ(p.wait_for(5s), std::future_status::ready);
  EXPECT_EQ(ok("store_get", {{"rid", rid}, {"key", "n"}}), Json::parse("[49, true]"));
}

TEST_F(StoreCommandsTest, BadInputGetsAnErrorText) {
  // A valid handle, so that the cases using it can fail only because of their key or value.
  Json rid = load();
  struct Case {
    std::string name;
    Json args;
    std::string error;
  };
  // Paths must stay inside the folder: "a/../../escape.json" is refused because it climbs out by
  // its second "..", and absolute, drive-letter and 256-character names are refused too. For
  // handles, 4294967296 is one more than 32 unsigned bits hold and is invalid, whereas 9999 is
  // well formed and merely unknown. A null key counts as missing, but a number, boolean or array
  // as key is invalid. Only an absent `value` is an error, since null can be stored.
  const std::vector<Case> cases = {
      {"store_load", Json::array({"glyphery-store.json"}), "invalid_args"},
      {"store_load", nullptr, "invalid_args"},
      {"store_load", Json::object(), "missing_path"},
      {"store_load", {{"path", 7}}, "invalid_path"},
      {"store_load", {{"path", ""}}, "invalid_path"},
      {"store_load", {{"path", "../escape.json"}}, "invalid_path"},
      {"store_load", {{"path", "a/../../escape.json"}}, "invalid_path"},
      {"store_load", {{"path", "/etc/passwd"}}, "invalid_path"},
      {"store_load", {{"path", "C:\\x.json"}}, "invalid_path"},
      {"store_load", {{"path", std::string(256, 'a')}}, "invalid_path"},
      {"store_get_store", Json::object(), "missing_path"},
      {"store_get_store", {{"path", "/abs.json"}}, "invalid_path"},
      {"store_get", {{"key", "a"}}, "missing_rid"},
      {"store_get", {{"rid", "1"}, {"key", "a"}}, "invalid_rid"},
      {"store_get", {{"rid", -1}, {"key", "a"}}, "invalid_rid"},
      {"store_get", {{"rid", 1.5}, {"key", "a"}}, "invalid_rid"},
      {"store_get", {{"rid", 4294967296ull}, {"key", "a"}}, "invalid_rid"},
      {"store_get", {{"rid", 9999}, {"key", "a"}}, "unknown_store"},
      {"store_get", {{"rid", rid}}, "missing_key"},
      {"store_get", {{"rid", rid}, {"key", 5}}, "invalid_key"},
      {"store_has", {{"rid", rid}, {"key", Json::array()}}, "invalid_key"},
      {"store_delete", {{"rid", rid}, {"key", nullptr}}, "missing_key"},
      {"store_set", {{"rid", rid}, {"key", true}, {"value", 1}}, "invalid_key"},
      {"store_set", {{"rid", rid}, {"key", "a"}}, "missing_value"},
      {"store_save", Json::object(), "missing_rid"},
      {"store_length", {{"rid", 12345}}, "unknown_store"},
      {"store_entries", "text", "invalid_args"},
  };
  for (const auto& c : cases) {
    Outcome outcome = call(c.name, c.args);
    EXPECT_FALSE(outcome.ok) << c.name << " " << c.args.dump();
    EXPECT_EQ(outcome.value, c.error) << c.name << " " << c.args.dump();
  }
  EXPECT_EQ(ok("store_length", {{"rid", rid}}), 0) << "no bad call changed the store";
}

// Catches a command that is dropped or renamed and prints its name. An additional command would
// not be noticed here.
TEST_F(StoreCommandsTest, AllFourteenOperationsAreRegistered) {
  for (const char* name :
       {"store_load", "store_get_store", "store_set", "store_get", "store_has", "store_delete", "store_clear",
        "store_reset", "store_keys", "store_values", "store_entries", "store_length", "store_reload", "store_save"}) {
    EXPECT_NE(table.find(name), nullptr) << name;
  }
}

TEST_F(StoreCommandsTest, ASaveOverAFileThatCouldNotBeReadIsRefused) {
  // Loading still succeeds and the store works in memory; only the save is refused, so that
  // content which could not be read is not replaced.
  std::filesystem::create_directory(folder / "glyphery-store.json");  // no file can be read there
  Json rid = load();
  EXPECT_EQ(ok("store_set", {{"rid", rid}, {"key", "favorites"}, {"value", {"1F44B"}}}), nullptr);
  Outcome saved = call("store_save", {{"rid", rid}});
  EXPECT_FALSE(saved.ok);
  EXPECT_EQ(saved.value, "store_unwritable");
  EXPECT_EQ(ok("store_get", {{"rid", rid}, {"key", "favorites"}}), Json::parse(R"([["1F44B"], true])"));
  // The refused save left what was at the path in place.
  EXPECT_TRUE(std::filesystem::is_directory(folder / "glyphery-store.json"));
}

TEST_F(StoreCommandsTest, ReloadBringsInWhatAnotherCopySavedAndKeepsUnsavedChanges) {
  write_bytes(folder / "glyphery-store.json", R"({"favorites": ["1F600"]})");
  Json rid = load();
  EXPECT_EQ(ok("store_set", {{"rid", rid}, {"key", "favorites"}, {"value", {"1F44B"}}}), nullptr);
  // Plays another copy of the program saving after this store was loaded: it keeps the old
  // favorites and adds a new key.
  write_bytes(folder / "glyphery-store.json", R"({"favorites": ["1F600"], "recentEmojis": ["2764"]})");
  EXPECT_EQ(ok("store_reload", {{"rid", rid}}), nullptr);
  // The merge goes key by key. "favorites" was changed here and not saved, so 1F44B wins over the
  // file's 1F600; "recentEmojis" was not touched here, so it comes from the file.
  EXPECT_EQ(ok("store_get", {{"rid", rid}, {"key", "favorites"}}), Json::parse(R"([["1F44B"], true])"));
  EXPECT_EQ(ok("store_get", {{"rid", rid}, {"key", "recentEmojis"}}), Json::parse(R"([["2764"], true])"));
}

TEST_F(StoreCommandsTest, CallsAfterTheExitSaveAreRefused) {
  Json rid = load();
  // After this the service accepts nothing more. Even a handle that was valid a moment ago gets
  // "store_closed" rather than "unknown_store", and the file cannot be loaded again.
  service.flush_all();
  EXPECT_EQ(call("store_get", {{"rid", rid}, {"key", "a"}}).value, "store_closed");
  EXPECT_EQ(call("store_load", {{"path", "glyphery-store.json"}}).value, "store_closed");
}

}  // namespace
}  // namespace glyphery
