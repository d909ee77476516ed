// The services through a real loopback socket, with libcurl as the client.
#include "http_server.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "service_router.h"
#include "test_support.h"

namespace glyphery::services {
namespace {

using Json = nlohmann::json;

constexpr const char* kUuid = "6f1c2b7e-3d4a-4e8b-9c1d-2a5b7e9f0c13";
constexpr const char* kOrigin = "glyphery://app";

// headers holds each line as libcurl delivered it, without its line end; that includes the status
// line and the empty line closing the header block. status stays 0 if no response arrives.
struct Reply {
  long status = 0;
  std::string body;
  std::vector<std::string> headers;

  // Compares the whole line including case, so callers pass exactly "Name: value".
  bool has_header(const std::string& line) const {
    for (const std::string& h : headers)
      if (h == line) return true;
    return false;
  }
};

// libcurl may deliver a body in several pieces that are not null-terminated, so each is appended
// by length. Returning any other count would make libcurl abort the transfer.
size_t append_body(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

size_t append_header(char* data, size_t size, size_t count, void* out) {
  std::string line(data, size * count);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  static_cast<std::vector<std::string>*>(out)->push_back(line);
  return size * count;
}

// libcurl writes a space as %20, so a test that needs "+" types it itself. The escaped buffer
// belongs to libcurl and is copied before curl_free.
std::string form_encode(const std::string& text) {
  CURL* curl = curl_easy_init();
  char* escaped = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
  std::string result(escaped);
  curl_free(escaped);
  curl_easy_cleanup(curl);
  return result;
}

class LoopbackServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ReleasesLoad releases = load_releases(GLYPHERY_SERVICES_RELEASES);
    ASSERT_TRUE(releases.catalog) << releases.error;
    router_ = std::make_unique<ServiceRouter>(ServiceSettings{kUuid, kOrigin}, testing::catalogue_lexicon(),
                                              std::move(*releases.catalog));
    server_ = std::make_unique<HttpServer>([this](const HttpRequest& r) { return router_->handle(r); },
                                           [this](const std::string& line) {
                                             std::lock_guard lock(log_mutex_);
                                             log_.push_back(line);
                                           });
    // Port 0 lets the system pick a free port, so parallel runs do not collide; port() then tells
    // which one.
    const auto error = server_->start("127.0.0.1", 0);
    ASSERT_FALSE(error.has_value()) << *error;
    ASSERT_NE(server_->port(), 0);
  }

  void TearDown() override { server_->stop(); }

  Reply request(const std::string& method, const std::string& path_and_query,
                const std::vector<std::string>& headers = {std::string("Origin: ") + kOrigin}) {
    Reply reply;
    CURL* curl = curl_easy_init();
    const std::string url = "http://127.0.0.1:" + std::to_string(server_->port()) + path_and_query;
    curl_slist* list = nullptr;
    for (const std::string& h : headers) list = curl_slist_append(list, h.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Changes only the method word; libcurl otherwise treats the transfer as a GET and sends no
    // body.
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    // libcurl keeps this pointer without copying the list, so the list is freed only after the
    // transfer.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, append_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &reply.headers);
    // Ten seconds for the whole transfer, so a server that never answers fails the test instead of
    // hanging it.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    // Bypasses proxies set in the environment, which would otherwise receive the request.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "*");
    const CURLcode code = curl_easy_perform(curl);
    // EXPECT lets the function go on to release the list and the handle; ASSERT cannot be used in
    // a function that returns a value.
    EXPECT_EQ(code, CURLE_OK) << curl_easy_strerror(code);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return reply;
  }

  size_t log_lines() {
    std::lock_guard lock(log_mutex_);
    return log_.size();
  }

  std::unique_ptr<ServiceRouter> router_;
  std::unique_ptr<HttpServer> server_;
  // Guards log_, which the server's callback fills and the test body reads.
  std::mutex log_mutex_;
  std::vector<std::string> log_;
};

TEST_F(LoopbackServer, WebhookDecoratesAFormEncodedText) {
  // Form encoding writes a space as "+", as the app's request does.
  const Reply reply =
      request("GET", std::string("/webhook/") + kUuid + "?text=I+love+coffee+and+" + form_encode("pizza"));
  ASSERT_EQ(reply.status, 200);
  // The words love and pizza get an emoji, while coffee, right beside the heart, stays bare. The
  // plain spaces show that each "+" was decoded.
  EXPECT_EQ(Json::parse(reply.body).at("output"), "I love ❤️ coffee and pizza 🍕");
  EXPECT_TRUE(reply.has_header(std::string("Access-Control-Allow-Origin: ") + kOrigin));

  const Reply chinese =
      request("GET", std::string("/webhook/") + kUuid + "?text=" + form_encode("今天天气很好，我们去公园散步吧"));
  ASSERT_EQ(chinese.status, 200);
  const std::string output = Json::parse(chinese.body).at("output");
  EXPECT_NE(output.find("公园🏞️"), std::string::npos) << output;
}

TEST_F(LoopbackServer, OverLongTextReachesTheServiceAndGets413) {
  // 10,001 emoji are 120 KB once percent-encoded: the request line must still be read whole.
  std::string text;
  for (int i = 0; i < 10001; ++i) text += "😀";
  const Reply reply = request("GET", std::string("/webhook/") + kUuid + "?text=" + form_encode(text));
  // 10001 is one over kMaxTextCharacters. The JSON error checked next shows that the router
  // answered, not a size limit in the socket layer.
  EXPECT_EQ(reply.status, 413);
  EXPECT_EQ(Json::parse(reply.body).at("error"), "text_too_long");
  EXPECT_TRUE(reply.has_header(std::string("Access-Control-Allow-Origin: ") + kOrigin));
}

TEST_F(LoopbackServer, ErrorsUnknownWebhookAndPreflight) {
  // A known identifier without text gives 400; an unknown one gives 404 even with text.
  EXPECT_EQ(request("GET", std::string("/webhook/") + kUuid).status, 400);
  EXPECT_EQ(request("GET", "/webhook/00000000-0000-0000-0000-000000000000?text=hi").status, 404);

  const Reply preflight = request("OPTIONS", "/desktop/app/update",
                                  {std::string("Origin: ") + kOrigin, "Access-Control-Request-Method: GET",
                                   "Access-Control-Request-Headers: content-type"});
  EXPECT_EQ(preflight.status, 204);
  EXPECT_TRUE(preflight.has_header(std::string("Access-Control-Allow-Origin: ") + kOrigin));
  EXPECT_TRUE(preflight.has_header("Access-Control-Allow-Headers: Content-Type"));

  const Reply foreign =
      request("GET", "/desktop/app/update?version=0.1.1&platform=windows", {"Origin: https://evil.example"});
  EXPECT_EQ(foreign.status, 200);
  // Searches each line for the header name, so a grant with any value, "*" included, fails the
  // test. The request itself is still answered with 200.
  for (const std::string& h : foreign.headers) EXPECT_EQ(h.find("Access-Control-Allow-Origin"), std::string::npos);
}

TEST_F(LoopbackServer, UpdateCheckAndOneLogLinePerRequest) {
  const Reply reply = request("GET", "/desktop/app/update?version=0.0.9&platform=windows",
                              {std::string("Origin: ") + kOrigin, "Content-Type: application/json"});
  ASSERT_EQ(reply.status, 200);
  const Json body = Json::parse(reply.body);
  EXPECT_EQ(body.at("code"), 0);
  EXPECT_EQ(body.at("data").at("hasUpdate"), true);
  EXPECT_EQ(body.at("data").at("latestVersion"), "0.1.1");

  request("GET", "/nowhere");
  // log_lines takes the mutex itself and releases it. Called after the lock below, it would lock
  // the same non-recursive mutex twice. The 404 for /nowhere counts as a log line too.
  EXPECT_EQ(log_lines(), 2u);
  std::lock_guard lock(log_mutex_);
  EXPECT_NE(log_[0].find("GET /desktop/app/update 200"), std::string::npos) << log_[0];
  EXPECT_EQ(log_[0].find("version="), std::string::npos) << "the query stays out of the log";
}

TEST(HttpServerStart, BusyPortIsReportedAndStopIsIdempotent) {
  HttpServer first([](const HttpRequest&) { return HttpResponse{}; }, nullptr);
  ASSERT_FALSE(first.start("127.0.0.1", 0).has_value());
  HttpServer second([](const HttpRequest&) { return HttpResponse{}; }, nullptr);
  // start returns an error on failure and nothing on success. first must still be listening here,
  // or its port would be free again.
  EXPECT_TRUE(second.start("127.0.0.1", first.port()).has_value());
  EXPECT_TRUE(second.start("localhost", 0).has_value()) << "only numeric addresses";
  first.stop();
  first.stop();
}

}  // namespace
}  // namespace glyphery::services
