/*
 * Runs download_https_file against a real TLS server on loopback and checks both the returned
 * Outcome and what is left on disk. Route handlers run on server threads and record each request
 * in static counters under a mutex, so a test can tell whether a refusal came before or after the
 * network was used. Those counters live as long as the suite, which is why tests compare with a
 * count taken beforehand. The downloads folder, in contrast, belongs to one test and does not
 * exist at its start, so its absence shows that the downloader never got as far as the disk.
 */
#include "core/downloads/download.h"
#include "core/downloads/downloads_dir.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "tls_test_server.h"

namespace glyphery {
namespace {

using testing::entries_of;
using testing::read_file;
using testing::ServerThread;
using testing::TempDir;
using testing::TlsTestServer;

// One server for the suite; each route counts the requests that reached it.
class DownloadTest : public ::testing::Test {
 protected:
  // The handlers capture nothing and read the static members when a request arrives. That is why
  // /to-http can use plain_port_ although the port becomes known only at the end of this function,
  // after the TLS server has started.
  static void SetUpTestSuite() {
    server_ = new TlsTestServer();
    auto& s = server_->server();
    s.Get("/gif", [](const httplib::Request& request, httplib::Response& response) {
      count("/gif", request);
      response.set_content("GIF89a-test-body", "image/gif");
    });
    s.Get("/missing", [](const httplib::Request& request, httplib::Response& response) {
      count("/missing", request);
      response.status = 404;
      response.set_content("not here", "text/plain");
    });
    s.Get("/to-localhost", [](const httplib::Request& request, httplib::Response& response) {
      count("/to-localhost", request);
      // Only the host name changes, the server stays the same, so the "/gif" counter shows whether
      // the redirect was followed.
      response.set_redirect(server_->origin("localhost") + "/gif");
    });
    s.Get("/to-http", [](const httplib::Request& request, httplib::Response& response) {
      count("/to-http", request);
      response.set_redirect("http://127.0.0.1:" + std::to_string(plain_port_) + "/gif");
    });
    s.Get(R"(/hops/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
      count("/hops", request);
      const int left = std::stoi(request.matches[1]);
      // Counts down to zero and then leads to the file: /hops/2 goes to /hops/1, /hops/0 and /gif,
      // three redirects. A number n therefore costs n + 1 redirects.
      response.set_redirect(left == 0 ? "/gif" : "/hops/" + std::to_string(left - 1));
    });
    s.Get(R"(/bytes/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
      count("/bytes", request);
      response.set_content(std::string(std::stoul(request.matches[1]), 'x'), "application/octet-stream");
    });
    // Bodies that never end: a client that read to the end would wait for ever.
    s.Get(R"(/endless/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
      count("/endless", request);
      response.status = std::stoi(request.matches[1]);
      // The provider never marks the body as done. It stops when write returns false because the
      // client has hung up, and handing that false back to the library ends the response.
      response.set_chunked_content_provider("application/octet-stream", [](size_t, httplib::DataSink& sink) {
        // Chunks of 64 KiB: 128 of them make exactly 8 MiB, so the 129th takes the body past the
        // limit the tests below measure.
        static const std::string chunk(64 * 1024, 'z');
        return sink.write(chunk.data(), chunk.size());
      });
    });
    server_->start();

    // The same file over plain http, where a redirect must not lead.
    plain_ = new httplib::Server();
    plain_->Get("/gif", [](const httplib::Request& request, httplib::Response& response) {
      // Counted under its own key, otherwise a request that reached plain http would look like a
      // good one to the TLS route of the same path.
      count("/plain-gif", request);
      response.set_content("GIF89a-test-body", "image/gif");
    });
    plain_runner_ = new ServerThread(*plain_);
    plain_port_ = plain_runner_->start();
  }
  static void TearDownTestSuite() {
    // The runner was built around *plain_, so it has to go before the server it runs.
    delete plain_runner_;
    delete plain_;
    delete server_;
    server_ = nullptr;
  }

  // Called on server threads while the test thread reads the results, hence the lock. The Accept
  // value is that of the latest request on any route, so read it before sending another one.
  static void count(const std::string& route, const httplib::Request& request) {
    std::lock_guard lock(mutex_);
    ++hits_[route];
    last_accept_ = request.get_header_value("Accept");
  }
  static int hits(const std::string& route) {
    std::lock_guard lock(mutex_);
    // A route that was never requested gets an entry with 0 here, so callers need no check for a
    // missing key.
    return hits_[route];
  }
  static std::string last_accept() {
    std::lock_guard lock(mutex_);
    return last_accept_;
  }

  DownloadSettings settings() const {
    DownloadSettings s;
    s.allowed_hosts = {"127.0.0.1", "localhost"};
    // The lambda holds its own copy of the path, so the settings do not depend on the fixture
    // member.
    s.downloads_dir = [folder = downloads_] { return std::optional(folder); };
    s.ca_file = server_->ca_file();
    return s;
  }
  std::string url(const std::string& path, const std::string& host = "127.0.0.1") const {
    return server_->origin(host) + path;
  }

  TempDir home_;
  // Initialised from home_, which must stay declared above it. Neither "nested" nor "Downloads" is
  // created here, so a successful download has to create both levels.
  std::filesystem::path downloads_ = home_.path() / "nested" / "Downloads";

  static TlsTestServer* server_;
  static httplib::Server* plain_;
  static int plain_port_;
  static ServerThread* plain_runner_;
  static std::mutex mutex_;
  static std::map<std::string, int> hits_;
  static std::string last_accept_;
};

TlsTestServer* DownloadTest::server_ = nullptr;
httplib::Server* DownloadTest::plain_ = nullptr;
int DownloadTest::plain_port_ = 0;
ServerThread* DownloadTest::plain_runner_ = nullptr;
std::mutex DownloadTest::mutex_;
std::map<std::string, int> DownloadTest::hits_;
std::string DownloadTest::last_accept_;

TEST_F(DownloadTest, SavesTheBodyUnderTheCleanedNameAndReturnsTheFullPath) {
  // The name holds a three-byte UTF-8 character between two spaces and ends in a space. Two
  // underscores are expected in front of "a.gif", so the character is not replaced byte by byte,
  // and nothing remains of the last space.
  const Outcome outcome = download_https_file(url("/gif"), " \xe7\xac\x91 a.gif ", settings());
  ASSERT_TRUE(outcome.ok) << outcome.value;
  const std::filesystem::path saved = downloads_ / "__a.gif";
  EXPECT_EQ(outcome.value, saved.string());
  EXPECT_EQ(read_file(saved), "GIF89a-test-body");
  EXPECT_EQ(last_accept(), "*/*");
  EXPECT_EQ(entries_of(downloads_), std::vector<std::string>{"__a.gif"});  // no temporary left

  // An existing file of the same name is replaced.
  std::ofstream(downloads_ / "emoji-1f600-android.gif") << "an older and much longer file content";
  // The old content is longer than the 16-byte body, so writing over it without truncation would
  // leave a tail that the comparison below catches.
  ASSERT_TRUE(download_https_file(url("/gif"), "emoji-1f600-android.gif", settings()).ok);
  EXPECT_EQ(read_file(downloads_ / "emoji-1f600-android.gif"), "GIF89a-test-body");
}

TEST_F(DownloadTest, ChecksTheAddressBeforeAnyNetworkAccess) {
  const int before = hits("/gif");
  struct Case {
    std::string url;
    std::string error;
  };
  const Case cases[] = {
      {"not a url", "invalid_url"},
      {"", "invalid_url"},
      {"/gif", "invalid_url"},
      {"http://127.0.0.1:" + std::to_string(server_->port()) + "/gif", "unsupported_url"},
      {"ftp://127.0.0.1/gif", "unsupported_url"},
      {"https://example.com/gif", "unsupported_url"},
      {"https://127.0.0.1.example.com/gif", "unsupported_url"},
      {"https://localhost.:" + std::to_string(server_->port()) + "/gif", "unsupported_url"},
      {"https://127.0.0.1@example.com/gif", "unsupported_url"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = download_https_file(c.url, "x.gif", settings());
    EXPECT_FALSE(outcome.ok) << c.url;
    EXPECT_EQ(outcome.value, c.error) << c.url;
  }
  EXPECT_EQ(hits("/gif"), before);
  EXPECT_FALSE(std::filesystem::exists(downloads_));
}

TEST_F(DownloadTest, AcceptsAllowedHostsInAnyCaseWithAnyPort) {
  // The explicit port differs from the default https port and is not examined.
  for (const std::string& address :
       {url("/gif", "LocalHost"), "HTTPS://127.0.0.1:" + std::to_string(server_->port()) + "/gif",
        "  " + url("/gif") + "\n"}) {
    // Upper case in scheme or host and white space around the address must not matter. All three
    // rounds write the same a.gif, so the later ones also replace a file.
    const Outcome outcome = download_https_file(address, "a.gif", settings());
    EXPECT_TRUE(outcome.ok) << address << ": " << outcome.value;
  }
}

TEST_F(DownloadTest, ReportsTheFinalStatus) {
  const Outcome outcome = download_https_file(url("/missing"), "a.gif", settings());
  EXPECT_FALSE(outcome.ok);
  // The value is made from the status alone; the text the server sent with it does not appear.
  EXPECT_EQ(outcome.value, "http_404");
  // An error body is not read at all, however long it is.
  EXPECT_EQ(download_https_file(url("/endless/503"), "a.gif", settings()).value, "http_503");
  EXPECT_TRUE(entries_of(downloads_).empty());
}

TEST_F(DownloadTest, FollowsRedirectsToAnotherHostUpToTen) {
  const int before = hits("/gif");
  const Outcome outcome = download_https_file(url("/to-localhost"), "a.gif", settings());
  ASSERT_TRUE(outcome.ok) << outcome.value;
  EXPECT_EQ(read_file(downloads_ / "a.gif"), "GIF89a-test-body");
  // One more request, not two: the redirecting route itself does not count as "/gif".
  EXPECT_EQ(hits("/gif"), before + 1);

  // /hops/9 answers with ten redirects in all, /hops/10 with eleven.
  EXPECT_TRUE(download_https_file(url("/hops/9"), "b.gif", settings()).ok);
  const Outcome too_many = download_https_file(url("/hops/10"), "c.gif", settings());
  EXPECT_FALSE(too_many.ok);
  // Only one word of the message is fixed, so the rest of its wording can change.
  EXPECT_NE(too_many.value.get<std::string>().find("redirect"), std::string::npos) << too_many.value;
  EXPECT_FALSE(std::filesystem::exists(downloads_ / "c.gif"));
}

TEST_F(DownloadTest, RefusesARedirectToPlainHttp) {
  const int before = hits("/gif");
  const Outcome outcome = download_https_file(url("/to-http"), "a.gif", settings());
  EXPECT_FALSE(outcome.ok);
  const std::string error = outcome.value.get<std::string>();
  EXPECT_FALSE(error.empty());
  // rfind with position 0 can match only at the start, so this says the error does not begin with
  // "http_". A refused redirect must not be reported as if the 302 were the final status.
  EXPECT_NE(error.rfind("http_", 0), 0u) << error;
  // Compared with 0 rather than an earlier count, because no test in the suite may ever reach the
  // plain server.
  EXPECT_EQ(hits("/plain-gif"), 0);
  EXPECT_EQ(hits("/gif"), before);
  EXPECT_TRUE(entries_of(downloads_).empty());
}

TEST_F(DownloadTest, SavesABodyOfExactlyTheLimitAndRefusesOneByteMore) {
  // 8 * 1024 * 1024 = 8388608 bytes. The limit itself is still allowed, so the check must be
  // "greater than".
  const Outcome exact = download_https_file(url("/bytes/8388608"), "exact.gif", settings());
  ASSERT_TRUE(exact.ok) << exact.value;
  EXPECT_EQ(std::filesystem::file_size(downloads_ / "exact.gif"), 8'388'608u);

  const Outcome over = download_https_file(url("/bytes/8388609"), "over.gif", settings());
  EXPECT_FALSE(over.ok);
  EXPECT_EQ(over.value, "response_too_large");
  // The full listing also shows that the refused body left no temporary file.
  EXPECT_EQ(entries_of(downloads_), std::vector<std::string>{"exact.gif"});
}

TEST_F(DownloadTest, StopsReadingAsSoonAsTheBodyPassesTheLimit) {
  // With status 200 the body is read, unlike the 503 case. A size check made only after the last
  // byte would hang here.
  const Outcome outcome = download_https_file(url("/endless/200"), "big.gif", settings());
  EXPECT_EQ(outcome.value, "response_too_large");
  EXPECT_FALSE(std::filesystem::exists(downloads_));
}

TEST_F(DownloadTest, WithoutHomeFailsOnlyAfterTheBodyCame) {
  const char* saved = std::getenv("HOME");
  // Copied into a string because the pointer from getenv may no longer be valid once the
  // environment changes.
  const std::string saved_home = saved != nullptr ? saved : "";
  unsetenv("HOME");
  DownloadSettings real_folder = settings();
  // Replaces the fixed test folder with the real lookup, which depends on HOME.
  real_folder.downloads_dir = current_downloads_dir;
  const int before = hits("/bytes");
  const Outcome outcome = download_https_file(url("/bytes/1000"), "a.gif", real_folder);
  // Restored before the checks, and only if it was set, so later tests see an unset HOME as unset
  // and not as empty.
  if (saved != nullptr) setenv("HOME", saved_home.c_str(), 1);

  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.value, "downloads_dir_unavailable");
  // The request was sent although no folder was available, so the folder is looked up after the
  // download and not before.
  EXPECT_EQ(hits("/bytes"), before + 1);
}

TEST_F(DownloadTest, TrustsOnlyTheConfiguredCertificates) {
  DownloadSettings system_trust = settings();
  system_trust.ca_file = std::nullopt;  // the test CA is not among the system's
  const Outcome outcome = download_https_file(url("/gif"), "a.gif", system_trust);
  EXPECT_FALSE(outcome.ok);
  // The connection fails before any response exists, so the error must not look like a status.
  EXPECT_NE(outcome.value.get<std::string>().rfind("http_", 0), 0u) << outcome.value;
  EXPECT_FALSE(std::filesystem::exists(downloads_));
}

TEST_F(DownloadTest, AFailedWriteLeavesNoPartialFile) {
  // The target name is taken by a folder, so the final rename fails.
  std::filesystem::create_directories(downloads_ / "a.gif" / "inside");
  const Outcome outcome = download_https_file(url("/gif"), "a.gif", settings());
  EXPECT_FALSE(outcome.ok);
  EXPECT_FALSE(outcome.value.get<std::string>().empty());
  // The listing holds just the folder made above, so the temporary file was removed after the
  // failed rename.
  EXPECT_EQ(entries_of(downloads_), std::vector<std::string>{"a.gif"});
  EXPECT_TRUE(std::filesystem::is_directory(downloads_ / "a.gif"));
}

TEST_F(DownloadTest, ReportsAFolderThatCannotBeCreated) {
  // Only the parent is created; the stream below cannot create missing folders itself.
  std::filesystem::create_directories(downloads_.parent_path());
  std::ofstream(downloads_) << "a file where the folder should be";
  const Outcome outcome = download_https_file(url("/gif"), "a.gif", settings());
  EXPECT_FALSE(outcome.ok);
  EXPECT_FALSE(outcome.value.get<std::string>().empty());
  // The obstacle must survive: it is neither deleted nor written to.
  EXPECT_EQ(read_file(downloads_), "a file where the folder should be");
}

TEST(DownloadSettingsDefaults, AllowTheTwoEndpointHostsAndTheCertFileOverride) {
  const std::vector<std::string> hosts = endpoint_download_hosts();
  ASSERT_EQ(hosts.size(), 2u);
  for (const std::string& host : hosts) {
    EXPECT_FALSE(host.empty());
    EXPECT_EQ(host.find_first_of(":/"), std::string::npos) << host;  // no scheme, port or path
  }
  setenv("SSL_CERT_FILE", "/tmp/some-bundle.pem", 1);
  // The path is taken as it stands; the test creates no such file. The second call below must see
  // the variable gone, so the settings cannot be cached between calls.
  EXPECT_EQ(default_download_settings().ca_file, "/tmp/some-bundle.pem");
  unsetenv("SSL_CERT_FILE");
  EXPECT_EQ(default_download_settings().ca_file, std::nullopt);
}

}  // namespace
}  // namespace glyphery
