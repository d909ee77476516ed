// Downloads that never end must not hold anything else: the store keeps answering while they
// hang, the address opener does not hold the dispatch, and closing the window ends them.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "core/commands/host_commands.h"
#include "core/runtime/cancellable_runtime.h"
#include "core/store/store_commands.h"
#include "fake_program.h"
#include "queued_poster.h"
#include "temp_dir.h"

namespace glyphery {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::PrivatePath;
using testing::QueuedPoster;
using testing::TempDir;

// Accepts connections on 127.0.0.1 and never sends a byte: a TLS handshake there waits for ever.
class SilentServer {
 public:
  SilentServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 64) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("silent server could not listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { accept_loop(); });
  }
  ~SilentServer() {
    stopping_ = true;
    thread_.join();
    for (int fd : accepted_) ::close(fd);
    ::close(listener_);
  }

  std::string url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

  // Waits until `count` connections have been accepted.
  bool wait_for_connections(std::size_t count, Clock::duration limit = 20s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return accepted_.size() >= count; });
  }

 private:
  void accept_loop() {
    while (!stopping_) {
      pollfd waiting{listener_, POLLIN, 0};
      if (::poll(&waiting, 1, 50) <= 0) continue;
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      std::lock_guard lock(mutex_);
      accepted_.push_back(fd);
      changed_.notify_all();
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int> accepted_;
  std::thread thread_;
};

// The host as run_program wires it: the store on its task runtime, downloads and opener waits on
// runtimes of their own, replies through the window's poster.
class WiredHost : public ::testing::Test {
 protected:
  void SetUp() override {
    HostCommandSettings settings;
    settings.download.allowed_hosts = {"127.0.0.1"};
    settings.download.downloads_dir = [folder = downloads_.path()] { return std::optional(folder); };
    register_host_commands(commands_, HostCommandThreads{downloads_runtime_, opener_waits_, poster_}, settings);
    register_store_commands(commands_, stores_);
  }

  // Calls `name`; the future settles with its reply, from whichever thread gives it.
  std::future<Outcome> call(const std::string& name, const Json& args) {
    auto promise = std::make_shared<std::promise<Outcome>>();
    auto future = promise->get_future();
    const Handler* handler = commands_.find(name);
    if (handler == nullptr) {
      promise->set_value(Outcome::failure("unregistered"));
      return future;
    }
    CommandTable::call(*handler, args, [promise](Outcome outcome) { promise->set_value(std::move(outcome)); });
    return future;
  }

  // The reply of a store operation and how long it took; the test fails if none comes.
  std::pair<Outcome, Clock::duration> timed(const std::string& name, const Json& args) {
    const auto started = Clock::now();
    auto future = call(name, args);
    if (future.wait_for(10s) != std::future_status::ready) {
      ADD_FAILURE() << name << " did not answer while the downloads hung";
      return {Outcome::failure("timeout"), Clock::now() - started};
    }
    return {future.get(), Clock::now() - started};
  }

  TempDir downloads_;
  TempDir data_;
  QueuedPoster poster_;
  TaskRuntime store_threads_{4};
  CancellableRuntime downloads_runtime_;
  CancellableRuntime opener_waits_;
  StoreService stores_{data_.path(), store_threads_};
  CommandTable commands_;
};

TEST_F(WiredHost, TheStoreAnswersWhileEightDownloadsHang) {
  SilentServer server;
  std::vector<std::future<Outcome>> downloads;
  downloads.reserve(8);
  for (int i = 0; i < 8; ++i) {
    downloads.push_back(call("download_https_file", {{"url", server.url("/hang/" + std::to_string(i))},
                                                     {"filename", "hang-" + std::to_string(i) + ".gif"}}));
  }
  // The first four transfers are connected and waiting; the other four wait for a free slot.
  ASSERT_TRUE(server.wait_for_connections(CancellableRuntime::kDefaultMaxRunning));
  EXPECT_EQ(downloads_runtime_.running(), CancellableRuntime::kDefaultMaxRunning);

  std::vector<Clock::duration> latencies, save_latencies;  // a save waits for the disk (fsync)
  auto [loaded, load_time] = timed("store_load", {{"path", "glyphery-store.json"}});
  ASSERT_TRUE(loaded.ok) << loaded.value;
  latencies.push_back(load_time);
  const Json rid = loaded.value;
  for (int round = 0; round < 20; ++round) {
    for (auto [name, args] :
         std::vector<std::pair<std::string, Json>>{{"store_set", {{"rid", rid}, {"key", "round"}, {"value", round}}},
                                                   {"store_get", {{"rid", rid}, {"key", "round"}}},
                                                   {"store_save", {{"rid", rid}}}}) {
      auto [outcome, took] = timed(name, args);
      EXPECT_TRUE(outcome.ok) << name << ": " << outcome.value;
      (name == "store_save" ? save_latencies : latencies).push_back(took);
      if (HasFailure()) return;
    }
  }
  std::sort(latencies.begin(), latencies.end());
  auto micros = [](Clock::duration d) {
    return std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(d).count());
  };
  RecordProperty("median_store_reply_us", micros(latencies[latencies.size() / 2]));
  RecordProperty("slowest_store_reply_us", micros(latencies.back()));
  std::sort(save_latencies.begin(), save_latencies.end());
  RecordProperty("median_store_save_us", micros(save_latencies[save_latencies.size() / 2]));
  RecordProperty("slowest_store_save_us", micros(save_latencies.back()));
  // All of that happened while every download still hung.
  for (auto& download : downloads) EXPECT_EQ(download.wait_for(0s), std::future_status::timeout);
  EXPECT_EQ(poster_.pending(), 0u);

  // The window closes: hung transfers end at once, queued ones never start, nobody is answered.
  const auto closing = Clock::now();
  EXPECT_TRUE(downloads_runtime_.shutdown());
  RecordProperty("shutdown_ms",
                 std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closing).count()));
  EXPECT_EQ(poster_.pending(), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(downloads_.path()));
}

TEST_F(WiredHost, OpenExternalUrlAnswersWhenTheOpenerExitsWithoutHoldingTheDispatch) {
  PrivatePath path;
  const auto record = path.folder() / "opened.txt";
  const auto release = path.folder() / "release";
  const auto exited = path.folder() / "exited";
  const auto script = path.folder() / "xdg-open";
  // Like xdg-open with a browser in the foreground: it returns only when the browser ends, here
  // when the test lets it (or after 20 s, so that a dispatch that waited fails instead of hanging).
  std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" << record.string() << "'\ni=0\nwhile [ ! -e '"
                        << release.string() << "' ] && [ $i -lt 400 ]; do /bin/sleep 0.05; i=$((i+1)); done\n: > '"
                        << exited.string() << "'\nexit 0\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);

  const auto started = Clock::now();
  auto opened = call("open_external_url", {{"url", "https://example.com/update"}});
  const auto dispatch_time = Clock::now() - started;
  EXPECT_FALSE(std::filesystem::exists(exited)) << "the dispatch waited for the opener";
  EXPECT_EQ(opened.wait_for(0s), std::future_status::timeout);

  // Meanwhile the store answers, and no answer comes while the opener runs.
  auto [loaded, load_time] = timed("store_load", {{"path", "glyphery-store.json"}});
  EXPECT_TRUE(loaded.ok) << loaded.value;
  RecordProperty("dispatch_us",
                 std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(dispatch_time).count()));
  EXPECT_EQ(poster_.pending(), 0u);
  std::ofstream(release).close();  // lets the opener end

  // The answer comes through the window's thread once the opener has exited.
  ASSERT_TRUE(poster_.run_one(20s));
  ASSERT_EQ(opened.wait_for(0s), std::future_status::ready);
  const Outcome outcome = opened.get();
  EXPECT_TRUE(outcome.ok) << outcome.value;
  EXPECT_TRUE(outcome.value.is_null());
  EXPECT_EQ(testing::read_lines(record), std::vector<std::string>{"https://example.com/update"});
  EXPECT_TRUE(std::filesystem::exists(exited)) << "answered before the opener ended";
}

TEST_F(WiredHost, AFailingOrMissingOpenerIsReportedThroughTheWindowsThread) {
  {
    PrivatePath path;
    path.add_recorder("xdg-open", path.folder() / "record.txt", 4);
    auto failed = call("open_external_url", {{"url", "https://example.com/"}});
    ASSERT_TRUE(poster_.run_one(20s));
    EXPECT_EQ(failed.get().value, "open_url_failed");
  }
  PrivatePath empty;
  auto missing = call("open_external_url", {{"url", "https://example.com/"}});
  ASSERT_EQ(missing.wait_for(0s), std::future_status::ready);  // nothing started: answered at once
  EXPECT_EQ(missing.get().value, std::generic_category().message(ENOENT));
}

}  // namespace
}  // namespace glyphery
