// `download_https_file` against a hostile server: redirect loops and redirects off https, bodies
// that are too large or whose Content-Length lies, stalls, many downloads at once, and a
// Downloads folder that cannot be made. Every failure has its exact text, leaves no file (nor a
// temporary one) behind, and a refused huge body never costs much more memory than the limit.
#include "core/commands/host_commands.h"
#include "core/downloads/download.h"
#include "core/downloads/download_fetch.h"
#include "core/runtime/task_runtime.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "missing_precondition.h"
#include "queued_poster.h"
#include "temp_dir.h"
#include "tls_test_server.h"

namespace glyphery {
namespace {

using namespace std::chrono_literals;
using testing::entries_of;
using testing::QueuedPoster;
using testing::read_file;
using testing::ServerThread;
using testing::TempDir;
using testing::TlsTestServer;

constexpr std::size_t kLimit = kMaxDownloadBytes;

// The peak resident size of this process in KiB since the last reset_peak_rss().
long peak_rss_kib() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}
bool reset_peak_rss() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

// Sends `total` bytes in pieces of `piece`, pausing between them.
httplib::ContentProviderWithoutLength slow_body(std::size_t total, std::size_t piece, std::chrono::milliseconds pause) {
  auto sent = std::make_shared<std::size_t>(0);
  return [=](size_t, httplib::DataSink& sink) {
    static const std::string bytes(1 << 20, 's');
    if (*sent == total) {
      sink.done();
      return true;
    }
    if (*sent != 0) std::this_thread::sleep_for(pause);
    const std::size_t n = std::min(piece, total - *sent);
    *sent += n;
    return sink.write(bytes.data(), n);
  };
}

class DownloadAbuseTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new TlsTestServer();
    auto& s = server_->server();
    s.Get("/gif", [](const httplib::Request&, httplib::Response& response) {
      count("/gif");
      response.set_content("GIF89a-abuse", "image/gif");
    });
    s.Get("/loop", [](const httplib::Request&, httplib::Response& response) {
      count("/loop");
      response.set_redirect("/loop");
    });
    s.Get("/ping", [](const httplib::Request&, httplib::Response& response) {
      count("/ping");
      response.set_redirect("/pong");
    });
    s.Get("/pong", [](const httplib::Request&, httplib::Response& response) {
      count("/pong");
      response.set_redirect("/ping");
    });
    s.Get("/to-http", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("http://127.0.0.1:" + std::to_string(plain_port_) + "/gif");
    });
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("file://" + secret_file_->string());
    });
    // Chunked, in pieces of 64 KiB every 5 ms; the last piece may be the single byte too many.
    s.Get(R"(/slow/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
      response.set_chunked_content_provider("application/octet-stream",
                                            slow_body(std::stoul(request.matches[1]), 64 * 1024, 5ms));
    });
    // Content-Length says `claimed`, the connection carries `sent` bytes.
    s.Get(R"(/lying/(\d+)/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
      const std::size_t claimed = std::stoul(request.matches[1]);
      const std::size_t sent = std::stoul(request.matches[2]);
      auto done = std::make_shared<bool>(false);
      response.set_content_provider(claimed, "application/octet-stream",
                                    [sent, done](size_t, size_t, httplib::DataSink& sink) {
                                      if (*done) return false;  // drops the connection short
                                      *done = true;
                                      const std::string body(sent, 'L');
                                      return sink.write(body.data(), body.size());
                                    });
    });
    // Far more than the limit, as fast as the connection takes it.
    s.Get("/huge", [](const httplib::Request&, httplib::Response& response) {
      auto sent = std::make_shared<std::size_t>(0);
      response.set_chunked_content_provider("application/octet-stream", [sent](size_t, httplib::DataSink& sink) {
        static const std::string chunk(256 * 1024, 'h');
        if (*sent >= 512u * 1024 * 1024) {
          sink.done();
          return true;
        }
        *sent += chunk.size();
        return sink.write(chunk.data(), chunk.size());
      });
    });
    // Headers, one byte, then nothing until the test suite ends.
    s.Get("/stall", [](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
        if (offset == 0) return sink.write("x", 1);
        for (int i = 0; i < 100 && !stopping_; ++i) std::this_thread::sleep_for(50ms);
        return false;
      });
    });
    // Headers, then one byte every 100 ms: fast enough for the stall check, for a minute.
    s.Get("/drip", [](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
        if (offset != 0) std::this_thread::sleep_for(100ms);
        if (stopping_ || offset >= 600) {
          sink.done();
          return true;
        }
        return sink.write("d", 1);
      });
    });
    // Takes the request and never answers it (until the suite ends).
    s.Get("/hold", [](const httplib::Request&, httplib::Response& response) {
      ++holding_;
      for (int i = 0; i < 1200 && !stopping_; ++i) std::this_thread::sleep_for(50ms);
      response.set_content("late", "image/gif");
    });
    // Numbered bodies that take a moment, counting how many are served at the same time.
    s.Get(R"(/numbered/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
      const int now = ++in_flight_;
      int seen = max_in_flight_.load();
      while (now > seen && !max_in_flight_.compare_exchange_weak(seen, now)) {
      }
      std::this_thread::sleep_for(100ms);
      --in_flight_;
      response.set_content("body-" + std::string(request.matches[1]) + std::string(1000, '#'), "image/gif");
    });
    // No TLS 1.3 session tickets: they reach the client after its request and would end its
    // wait for an answer on their own.
    SSL_CTX_set_num_tickets(s.ssl_context(), 0);
    server_->start();

    plain_ = new httplib::Server();
    plain_->Get("/gif", [](const httplib::Request&, httplib::Response& response) {
      count("/plain-gif");
      response.set_content("GIF89a-plain", "image/gif");
    });
    plain_runner_ = new ServerThread(*plain_);
    plain_port_ = plain_runner_->start();

    secret_folder_ = new TempDir();
    secret_file_ = new std::filesystem::path(secret_folder_->path() / "secret.txt");
    std::ofstream(*secret_file_) << "local secret";
  }
  static void TearDownTestSuite() {
    stopping_ = true;
    delete plain_runner_;
    delete plain_;
    delete server_;
    delete secret_file_;
    delete secret_folder_;
  }

  static void count(const std::string& route) {
    std::lock_guard lock(mutex_);
    ++hits_[route];
  }
  static int hits(const std::string& route) {
    std::lock_guard lock(mutex_);
    return hits_[route];
  }

  DownloadSettings settings() const {
    DownloadSettings s;
    s.allowed_hosts = {"127.0.0.1"};
    s.downloads_dir = [folder = downloads_] { return std::optional(folder); };
    s.ca_file = server_->ca_file();
    return s;
  }
  static std::string url(const std::string& path) { return server_->origin() + path; }

  Outcome download(const std::string& path, const std::string& name = "a.gif") const {
    return download_https_file(url(path), name, settings());
  }

  TempDir home_;
  std::filesystem::path downloads_ = home_.path() / "Downloads";

  static TlsTestServer* server_;
  static httplib::Server* plain_;
  static int plain_port_;
  static ServerThread* plain_runner_;
  static TempDir* secret_folder_;
  static std::filesystem::path* secret_file_;
  static std::mutex mutex_;
  static std::map<std::string, int> hits_;
  static std::atomic<bool> stopping_;
  static std::atomic<int> in_flight_;
  static std::atomic<int> max_in_flight_;
  static std::atomic<int> holding_;
};

// Takes TCP connections (the kernel completes them) and never answers the TLS handshake.
class SilentListener {
 public:
  SilentListener() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_, 16) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("silent listener");
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentListener() { ::close(socket_); }
  std::string origin() const { return "https://127.0.0.1:" + std::to_string(port_); }

 private:
  int socket_ = -1;
  int port_ = 0;
};

// Runs the download with a cancel flag raised after `limit`, so that a download that no limit of
// its own ends fails with "download_cancelled" instead of hanging the test.
Outcome download_with_watchdog(const std::string& url, const DownloadSettings& settings,
                               std::chrono::seconds limit = 30s) {
  std::atomic<bool> cancelled{false};
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!done_changed.wait_for(lock, limit, [&] { return done; })) cancelled = true;
  });
  Outcome outcome = download_https_file(url, "slow.gif", settings, &cancelled);
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  done_changed.notify_all();
  watchdog.join();
  return outcome;
}

TlsTestServer* DownloadAbuseTest::server_ = nullptr;
httplib::Server* DownloadAbuseTest::plain_ = nullptr;
int DownloadAbuseTest::plain_port_ = 0;
ServerThread* DownloadAbuseTest::plain_runner_ = nullptr;
TempDir* DownloadAbuseTest::secret_folder_ = nullptr;
std::filesystem::path* DownloadAbuseTest::secret_file_ = nullptr;
std::mutex DownloadAbuseTest::mutex_;
std::map<std::string, int> DownloadAbuseTest::hits_;
std::atomic<bool> DownloadAbuseTest::stopping_{false};
std::atomic<int> DownloadAbuseTest::in_flight_{0};
std::atomic<int> DownloadAbuseTest::max_in_flight_{0};
std::atomic<int> DownloadAbuseTest::holding_{0};

TEST_F(DownloadAbuseTest, RedirectLoopsEndAfterTenRedirects) {
  // The first request and ten redirects: eleven requests, then the client gives up.
  const int loop_before = hits("/loop");
  EXPECT_EQ(download("/loop").value, "Maximum (10) redirects followed");
  EXPECT_EQ(hits("/loop") - loop_before, 11);

  const int ping_before = hits("/ping") + hits("/pong");
  EXPECT_EQ(download("/ping").value, "Maximum (10) redirects followed");
  EXPECT_EQ(hits("/ping") + hits("/pong") - ping_before, 11);
  EXPECT_TRUE(entries_of(downloads_).empty());
}

TEST_F(DownloadAbuseTest, RedirectsOffHttpsAreRefusedWithoutFetchingThem) {
  const int plain_before = hits("/plain-gif");
  EXPECT_EQ(download("/to-http").value, "Protocol \"http\" not supported or disabled in libcurl");
  EXPECT_EQ(hits("/plain-gif"), plain_before);

  const Outcome file = download("/to-file", "secret.txt");
  EXPECT_FALSE(file.ok);
  EXPECT_EQ(file.value, "Protocol \"file\" not supported or disabled in libcurl");
  EXPECT_TRUE(entries_of(downloads_).empty());  // the local file was not copied in
}

TEST_F(DownloadAbuseTest, ASlowChunkedBodyIsMeasuredAcrossItsPieces) {
  // 128 pieces of 64 KiB make exactly the limit; one more byte arrives as a piece of its own.
  const Outcome exact = download("/slow/" + std::to_string(kLimit), "exact.gif");
  ASSERT_TRUE(exact.ok) << exact.value;
  EXPECT_EQ(std::filesystem::file_size(downloads_ / "exact.gif"), kLimit);

  const Outcome over = download("/slow/" + std::to_string(kLimit + 1), "over.gif");
  EXPECT_FALSE(over.ok);
  EXPECT_EQ(over.value, "response_too_large");
  EXPECT_EQ(entries_of(downloads_), std::vector<std::string>{"exact.gif"});
}

TEST_F(DownloadAbuseTest, AContentLengthThatLiesDecidesNothingBeyondItsWord) {
  // Claims 100 bytes and sends 20,000: the body is the 100 bytes HTTP says it is.
  const Outcome longer = download("/lying/100/20000", "longer.gif");
  ASSERT_TRUE(longer.ok) << longer.value;
  EXPECT_EQ(read_file(downloads_ / "longer.gif"), std::string(100, 'L'));

  // Claims a small body and sends more than the limit behind it: still only the claimed bytes.
  const Outcome flood = download("/lying/10/" + std::to_string(kLimit + 1), "flood.gif");
  ASSERT_TRUE(flood.ok) << flood.value;
  EXPECT_EQ(read_file(downloads_ / "flood.gif"), std::string(10, 'L'));

  // Claims more than it sends, then hangs up: a cut-off body is an error, not a short file.
  EXPECT_EQ(download("/lying/1000/100", "short.gif").value, "transfer closed with 900 bytes remaining to read");
  // Claims more than the limit and sends a few bytes: the same, with no early verdict on size.
  EXPECT_EQ(download("/lying/" + std::to_string(kLimit + 1) + "/10", "claims-huge.gif").value,
            "transfer closed with 8388599 bytes remaining to read");

  EXPECT_EQ(entries_of(downloads_), (std::vector<std::string>{"flood.gif", "longer.gif"}));
}

TEST_F(DownloadAbuseTest, AHugeBodyIsRefusedWithinBoundedMemory) {
  if (!reset_peak_rss()) {
    GLYPHERY_SKIP_OR_FAIL_UNDER_CI(
        "cannot reset the peak resident size (writing /proc/self/clear_refs failed), so "
        "the memory a refused body costs cannot be measured here");
  }
  const long before = peak_rss_kib();
  ASSERT_GT(before, 0) << "no VmHWM in /proc/self/status";
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(download("/huge").value, "response_too_large");
  const long growth_mib = (peak_rss_kib() - before) / 1024;
  RecordProperty("peak_rss_growth_mib", std::to_string(growth_mib));
  // The body is held up to the limit (8 MiB, in a buffer of at most twice that) and then
  // dropped; reading the offered 512 MiB would show far above this.
  EXPECT_LT(growth_mib, 64) << "peak resident size grew by " << growth_mib << " MiB";
  EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
  EXPECT_TRUE(entries_of(downloads_).empty());
}

TEST_F(DownloadAbuseTest, AStalledBodyEndsAfterTheStallTime) {
  DownloadSettings quick = settings();
  quick.stall_timeout = 1s;
  const Outcome outcome = download_https_file(url("/stall"), "stall.gif", quick);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.value.get<std::string>().rfind(
                "Operation too slow. Less than 1 bytes/sec transferred the last 1 seconds", 0),
            0u)
      << outcome.value;
  EXPECT_TRUE(entries_of(downloads_).empty());
}

TEST_F(DownloadAbuseTest, ATrickleEndsAtTheOverallLimitWithTheClientsError) {
  DownloadSettings quick = settings();
  quick.total_timeout = 1s;
  const Outcome outcome = download_with_watchdog(url("/drip"), quick);
  EXPECT_FALSE(outcome.ok);
  // libcurl's own words, e.g. "Operation timed out after 1001 milliseconds with 9 bytes received".
  EXPECT_EQ(outcome.value.get<std::string>().rfind("Operation timed out after ", 0), 0u) << outcome.value;
  EXPECT_TRUE(entries_of(downloads_).empty());
}

TEST_F(DownloadAbuseTest, AHandshakeThatNeverEndsEndsAtTheConnectLimitWithTheClientsError) {
  SilentListener silent;
  DownloadSettings quick = settings();
  quick.connect_timeout = 300ms;
  const Outcome outcome = download_with_watchdog(silent.origin() + "/a.gif", quick);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.value, "SSL connection timeout");  // libcurl's words for a TLS handshake past the limit
  EXPECT_TRUE(entries_of(downloads_).empty());
}

TEST_F(DownloadAbuseTest, TricklingDownloadsOnEveryWorkerDoNotHoldTheNextOne) {
  QueuedPoster poster;
  CancellableRuntime downloads(4);
  CancellableRuntime opener_waits(1);
  CommandTable table;
  HostCommandSettings host;
  host.download = settings();
  host.download.total_timeout = 1s;
  register_host_commands(table, HostCommandThreads{downloads, opener_waits, poster}, host);
  const Handler* handler = table.find("download_https_file");
  ASSERT_NE(handler, nullptr);

  std::vector<std::optional<Outcome>> outcomes(5);
  for (int i = 0; i < 5; ++i) {
    const std::string path = i < 4 ? "/drip" : "/gif";
    CommandTable::call(*handler, {{"url", url(path)}, {"filename", "f" + std::to_string(i) + ".gif"}},
                       [&, i](Outcome outcome) { outcomes[i] = std::move(outcome); });
  }
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(poster.run_one(20s)) << "reply " << i << " never came";
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(outcomes[i].has_value()) << i;
    EXPECT_EQ(outcomes[i]->value.get<std::string>().rfind("Operation timed out after ", 0), 0u) << outcomes[i]->value;
  }
  ASSERT_TRUE(outcomes[4].has_value());
  EXPECT_TRUE(outcomes[4]->ok) << outcomes[4]->value;
  EXPECT_EQ(entries_of(downloads_), std::vector<std::string>{"f4.gif"});
}

// At exit the window's thread raises the flag and wakes the transfers: one that waits for an
// answer ends then, not when libcurl would next look at the flag by itself.
TEST_F(DownloadAbuseTest, AWokenTransferSeesItsCancelFlagAtOnce) {
  auto parsed = parse_download_url(url("/hold"), {"127.0.0.1"});
  ASSERT_TRUE(std::holds_alternative<CurlUrlHandle>(parsed));
  std::atomic<bool> cancelled{false};
  FetchLimits limits{kLimit, server_->ca_file()};
  limits.cancelled = &cancelled;
  // Unwoken, the flag would be seen only after this; no stall check either, whose timer ends
  // libcurl's wait every second.
  limits.wait_slice = 40s;
  limits.stall_timeout = 0s;
  limits.connect_timeout = 60s;  // its timer outlives the connection
  const int held_before = holding_.load();
  auto fetched = std::async(std::launch::async, [&] { return fetch_https(std::get<CurlUrlHandle>(parsed), limits); });
  for (int i = 0; i < 400 && holding_.load() == held_before; ++i) std::this_thread::sleep_for(50ms);
  ASSERT_GT(holding_.load(), held_before) << "the request never reached the server";
  // Past libcurl's start-up timers (200 ms for a second address family), so that only a wake, or
  // the end of the slice, ends the wait. Shorter on a slow machine, the test could only pass.
  std::this_thread::sleep_for(1s);

  cancelled = true;
  wake_transfers();
  ASSERT_EQ(fetched.wait_for(20s), std::future_status::ready) << "the transfer still waits for the network";
  EXPECT_EQ(fetched.get().error, "download_cancelled");
}

TEST_F(DownloadAbuseTest, ADownloadsFolderThatIsAFileIsReportedAndLeftAlone) {
  std::ofstream(downloads_) << "not a folder";
  EXPECT_EQ(download("/gif").value, "Not a directory");
  EXPECT_EQ(read_file(downloads_), "not a folder");

  // A file where a parent folder should be.
  DownloadSettings below_file = settings();
  below_file.downloads_dir = [folder = downloads_ / "inner"] { return std::optional(folder); };
  EXPECT_EQ(download_https_file(url("/gif"), "a.gif", below_file).value, "Not a directory");
  EXPECT_EQ(entries_of(home_.path()), std::vector<std::string>{"Downloads"});
}

TEST_F(DownloadAbuseTest, DotNamesCannotWriteOutsideTheFolder) {
  // "." and ".." survive the cleaning (they are made of kept characters) but name folders: the
  // write fails, and nothing lands beside or above the Downloads folder.
  for (const char* name : {".", ".."}) {
    const Outcome outcome = download("/gif", name);
    EXPECT_FALSE(outcome.ok) << name;
    EXPECT_EQ(outcome.value, "Device or resource busy") << name;  // rename(2) over "." or ".."
  }
  EXPECT_TRUE(entries_of(downloads_).empty());
  EXPECT_EQ(entries_of(home_.path()), std::vector<std::string>{"Downloads"});
}

TEST_F(DownloadAbuseTest, TwentyDownloadsAtOnceThroughTheCommandTable) {
  QueuedPoster poster;
  CancellableRuntime downloads(4);
  CancellableRuntime opener_waits(1);
  CommandTable table;
  HostCommandSettings host;
  host.download = settings();
  register_host_commands(table, HostCommandThreads{downloads, opener_waits, poster}, host);
  const Handler* handler = table.find("download_https_file");
  ASSERT_NE(handler, nullptr);

  // Twenty distinct names, then twenty downloads racing for one name.
  std::vector<std::optional<Outcome>> outcomes(40);
  std::vector<std::thread::id> threads(40);
  for (int i = 0; i < 40; ++i) {
    const std::string name = i < 20 ? "emoji-" + std::to_string(i) + ".gif" : "same.gif";
    CommandTable::call(*handler, {{"url", url("/numbered/" + std::to_string(i))}, {"filename", name}},
                       [&, i](Outcome outcome) {
                         outcomes[i] = std::move(outcome);
                         threads[i] = std::this_thread::get_id();
                       });
  }
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(poster.run_one(20s)) << "reply " << i << " never came";

  std::set<std::string> expected_names{"same.gif"};
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(outcomes[i].has_value()) << i;
    EXPECT_TRUE(outcomes[i]->ok) << i << ": " << outcomes[i]->value;
    EXPECT_EQ(threads[i], std::this_thread::get_id());  // answered on the window's thread
    if (i < 20) {
      const std::string name = "emoji-" + std::to_string(i) + ".gif";
      expected_names.insert(name);
      EXPECT_EQ(read_file(downloads_ / name), "body-" + std::to_string(i) + std::string(1000, '#'));
    }
  }
  EXPECT_GT(max_in_flight_.load(), 1);  // they really overlapped
  // The racing writes leave one whole body under the shared name, and no temporary file.
  const std::string same = read_file(downloads_ / "same.gif");
  ASSERT_GT(same.size(), 1000u);
  const int winner = std::stoi(same.substr(5));
  EXPECT_GE(winner, 20);
  EXPECT_EQ(same, "body-" + std::to_string(winner) + std::string(1000, '#'));
  const std::vector<std::string> names = entries_of(downloads_);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected_names);
  EXPECT_EQ(names.size(), expected_names.size());
}

}  // namespace
}  // namespace glyphery
