/*
 * Drives the download and open-URL commands through a CommandTable, with a local TLS server, a
 * fake opener on a private PATH and a queue in place of the main thread. The fixture registers the
 * commands; call() looks one up by name and hands it a reply that stores the outcome and the
 * replying thread in a Captured. The result of background work reaches that Captured only once the
 * test takes it from the queue with run_one(). Bad arguments and a refused address to open are
 * answered within the call itself and leave the queue empty.
 */
#include "core/commands/host_commands.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>

#include <gtest/gtest.h>

#include "fake_program.h"
#include "queued_poster.h"
#include "temp_dir.h"
#include "tls_test_server.h"

namespace glyphery {
namespace {

using testing::PrivatePath;
using testing::QueuedPoster;
using testing::TempDir;
using testing::TlsTestServer;

struct Captured {
  std::optional<Outcome> outcome;
  std::thread::id thread;
};

// The reply keeps a reference to `into`, so that Captured must outlive any reply still queued. A
// second reply would overwrite the first.
Reply capture(Captured& into) {
  return [&into](Outcome outcome) {
    into.outcome = std::move(outcome);
    into.thread = std::this_thread::get_id();
  };
}

class HostCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HostCommandSettings settings;
    settings.download.allowed_hosts = {"127.0.0.1"};
    settings.download.downloads_dir = [folder = downloads_.path()] { return std::optional(folder); };
    settings.download.ca_file = server_.ca_file();
    // Runs on a server thread and blocks in the gate before it answers, so a download cannot
    // finish until the test calls release() or the gate's wait times out.
    server_.server().Get("/gif", [this](const httplib::Request&, httplib::Response& response) {
      gate_.pass();
      response.set_content("GIF", "image/gif");
    });
    server_.start();
    register_host_commands(table_, HostCommandThreads{downloads_runtime_, opener_waits_, poster_}, settings);
  }

  // An ASSERT here returns from this helper only, not from the test. For an unregistered name
  // `into` stays empty, which is why tests check outcome.has_value() before reading it.
  void call(const std::string& name, const Json& args, Captured& into) {
    const Handler* handler = table_.find(name);
    ASSERT_NE(handler, nullptr) << name;
    CommandTable::call(*handler, args, capture(into));
  }

  // Holds the server's answer until the test opens it (or 20 s pass, so that a dispatch that
  // waited for the download ends the test instead of hanging it).
  struct Gate {
    void pass() {
      std::unique_lock lock(mutex);
      // The result of the wait is ignored on purpose of the flow: after a timeout the answer is
      // still sent and `served` becomes true, which is what the dispatch check looks for.
      changed.wait_for(lock, std::chrono::seconds(20), [this] { return open; });
      served = true;
    }
    void release() {
      {
        // The flag changes under the mutex so that a waiter between testing `open` and going to
        // sleep cannot miss the notification.
        std::lock_guard lock(mutex);
        open = true;
      }
      changed.notify_all();
    }
    bool was_served() {
      std::lock_guard lock(mutex);
      return served;
    }
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    bool served = false;
  };

  // Members are destroyed in reverse order: the table and the two runtimes go first, while the
  // poster, server, gate and folder they were set up with still exist.
  TempDir downloads_;
  Gate gate_;  // outlives the server, whose threads wait on it
  TlsTestServer server_;
  QueuedPoster poster_;
  CancellableRuntime downloads_runtime_{2};
  CancellableRuntime opener_waits_{2};
  CommandTable table_;
};

TEST_F(HostCommandsTest, DownloadRunsOnTheRuntimeAndRepliesThroughTheMainThread) {
  Captured result;
  call("download_https_file", {{"url", server_.origin() + "/gif"}, {"filename", "emoji-1f600-android.gif"}}, result);
  // The server has not answered yet, and will not until the gate opens: a dispatch that waited
  // for the download would have returned only after the server's 20 s.
  EXPECT_FALSE(gate_.was_served()) << "the dispatch waited for the download";
  EXPECT_FALSE(result.outcome.has_value());
  gate_.release();

  // Blocks until the finished download has posted its reply, then runs it on this thread. A reply
  // made directly from a worker would leave the queue empty and fail here.
  ASSERT_TRUE(poster_.run_one());
  ASSERT_TRUE(result.outcome.has_value());
  EXPECT_EQ(result.thread, std::this_thread::get_id());
  EXPECT_TRUE(result.outcome->ok) << result.outcome->value;
  EXPECT_EQ(result.outcome->value, (downloads_.path() / "emoji-1f600-android.gif").string());
}

TEST_F(HostCommandsTest, DownloadErrorsArriveTheSameWay) {
  Captured result;
  call("download_https_file", {{"url", "https://elsewhere.example/x.gif"}, {"filename", "x.gif"}}, result);
  // A refused host is reported through the queue as well, unlike the argument errors below, which
  // never reach it.
  ASSERT_TRUE(poster_.run_one());
  ASSERT_TRUE(result.outcome.has_value());
  EXPECT_FALSE(result.outcome->ok);
  EXPECT_EQ(result.outcome->value, "unsupported_url");
}

TEST_F(HostCommandsTest, BadArgumentsFailAtOnceNamingTheArgumentAndCommand) {
  struct Case {
    std::string command;
    Json args;
    std::string argument;
  };
  const Case cases[] = {
      {"download_https_file", Json::object(), "url"},
      {"download_https_file", {{"url", 5}, {"filename", "a.gif"}}, "url"},
      {"download_https_file", {{"url", "https://127.0.0.1/x"}}, "filename"},
      {"download_https_file", {{"url", "https://127.0.0.1/x"}, {"filename", nullptr}}, "filename"},
      {"download_https_file", Json::array(), "url"},
      {"open_external_url", Json::object(), "url"},
      {"open_external_url", {{"url", {{"href", "https://x"}}}}, "url"},
  };
  for (const Case& c : cases) {
    Captured result;
    call(c.command, c.args, result);
    ASSERT_TRUE(result.outcome.has_value()) << c.args;
    EXPECT_FALSE(result.outcome->ok);
    const std::string error = result.outcome->value.get<std::string>();
    EXPECT_NE(error.find("`" + c.argument + "`"), std::string::npos) << error;
    EXPECT_NE(error.find("`" + c.command + "`"), std::string::npos) << error;
  }
  // Checked after all the cases: none of them queued anything besides its immediate answer.
  EXPECT_EQ(poster_.pending(), 0u);
}

TEST_F(HostCommandsTest, OpenExternalUrlAnswersThroughTheMainThreadOnceTheOpenerExits) {
  // PATH now holds only the fake opener, so it must be set up before the command starts xdg-open
  // by name. The old PATH returns when the test ends.
  PrivatePath path;
  const auto record = path.folder() / "record.txt";
  path.add_recorder("xdg-open", record, 0);

  Captured opened;
  call("open_external_url", {{"url", "https://example.com/update?v=0.1.2&p=linux"}}, opened);
  ASSERT_TRUE(poster_.run_one());
  ASSERT_TRUE(opened.outcome.has_value());
  EXPECT_EQ(opened.thread, std::this_thread::get_id());
  EXPECT_TRUE(opened.outcome->ok) << opened.outcome->value;
  EXPECT_TRUE(opened.outcome->value.is_null());
  // One line with the whole address and a count of 1 show that `?` and `&` reached the opener
  // inside a single argument, not split or interpreted by a shell.
  EXPECT_EQ(testing::read_lines(record),
            (std::vector<std::string>{"https://example.com/update?v=0.1.2&p=linux", "count=1"}));

  Captured refused;
  call("open_external_url", {{"url", "javascript:alert(1)"}}, refused);
  ASSERT_TRUE(refused.outcome.has_value());  // nothing started: answered at once
  EXPECT_EQ(refused.outcome->value, "invalid_url");
  EXPECT_EQ(poster_.pending(), 0u);
}

}  // namespace
}  // namespace glyphery
