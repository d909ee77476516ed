/*
 * Drives the router directly with hand-built requests, without a socket, and reads its JSON
 * answers. get builds a request, handle answers it and body_of parses the body. Parameterised
 * tables cover webhook failures and successful update checks, single tests cover cross-origin
 * headers and error envelopes, and the last tests exercise the releases loader on its own.
 */
#include "service_router.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "test_support.h"

namespace glyphery::services {
namespace {

using Json = nlohmann::json;

constexpr const char* kUuid = "6f1c2b7e-3d4a-4e8b-9c1d-2a5b7e9f0c13";
constexpr const char* kOrigin = "glyphery://app";
const std::string kWebhookPath = std::string("/webhook/") + kUuid;
const std::string kUpdatePath = "/desktop/app/update";

// Windows and Linux carry different versions and addresses, so an answer shows which entry was
// used. value() throws if the document is refused, so a broken fixture fails at once.
ReleaseCatalog test_releases() {
  return parse_releases(Json::parse(R"({
    "fallbackPlatform": "linux",
    "platforms": {
      "windows": {"version": "0.10.0", "releaseNotes": "win notes", "downloadUrl": "https://dl.example/win"},
      "linux": {"version": "0.2.0", "releaseNotes": "", "downloadUrl": "https://dl.example/linux"}
    }
  })"))
      .catalog.value();
}

// Built on the first call and shared by later ones, which works because handle is const.
const ServiceRouter& router() {
  static const ServiceRouter instance({kUuid, kOrigin}, testing::fixture_lexicon(), test_releases());
  return instance;
}

// Query values are given already decoded, as the router reads them. The origin key is lower case
// because the router looks it up that way; passing nullopt leaves the header out.
HttpRequest get(std::string path, std::vector<std::pair<std::string, std::string>> query,
                std::optional<std::string> origin = kOrigin) {
  HttpRequest request{"GET", std::move(path), std::move(query), {}};
  if (origin) request.headers["origin"] = *origin;
  return request;
}

// Throws on a body that is not JSON, which fails the calling test.
Json body_of(const HttpResponse& response) { return Json::parse(response.body); }

TEST(Webhook, AnswersTheDecoratedText) {
  const HttpResponse response = router().handle(get(kWebhookPath, {{"text", "我吃热狗"}}));
  ASSERT_EQ(response.status, 200);
  // Asked for in lower case although the router writes "Content-Type", so the lookup must ignore
  // case.
  EXPECT_EQ(response.header("content-type"), "application/json; charset=utf-8");
  EXPECT_EQ(body_of(response).at("output"), "我吃热狗🌭");
}

TEST(Webhook, IdentifierIsMatchedWithoutRegardToCase) {
  std::string upper = kWebhookPath;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Only the identifier ignores case. The prefix is compared exactly, so its nine characters are
  // put back in lower case.
  upper.replace(0, 9, "/webhook/");
  EXPECT_EQ(router().handle(get(upper, {{"text", "pizza"}})).status, 200);
}

// name becomes part of the test's name, so it must be unique in the table and consist of letters,
// digits or underscores.
struct BadRequest {
  std::string name;
  std::string path;
  std::vector<std::pair<std::string, std::string>> query;
  int status;
  std::string error;
};

class WebhookErrors : public ::testing::TestWithParam<BadRequest> {};

TEST_P(WebhookErrors, AnswerWithAStatusAndAJsonError) {
  const BadRequest& bad = GetParam();
  const HttpResponse response = router().handle(get(bad.path, bad.query));
  EXPECT_EQ(response.status, bad.status);
  const Json body = body_of(response);
  EXPECT_EQ(body.at("error"), bad.error);
  EXPECT_FALSE(body.contains("output"));
  // The app can read the error too.
  EXPECT_EQ(response.header("Access-Control-Allow-Origin"), kOrigin);
}

std::string repeated(const std::string& unit, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += unit;
  return text;
}

// The identifier is everything after "/webhook/", so a short one or one followed by "/x" is
// unknown_webhook, whereas "/webhooks" lacks the closing slash of the prefix and is not_found.
// Both long texts have 10001 characters, though they take 30003 and 10001 bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, WebhookErrors,
    ::testing::Values(
        BadRequest{"MissingText", kWebhookPath, {}, 400, "missing_text"},
        BadRequest{"EmptyText", kWebhookPath, {{"text", ""}}, 400, "missing_text"},
        BadRequest{"BlankText", kWebhookPath, {{"text", "  \n "}}, 400, "missing_text"},
        BadRequest{"OtherParameterOnly", kWebhookPath, {{"q", "pizza"}}, 400, "missing_text"},
        BadRequest{"InvalidUtf8", kWebhookPath, {{"text", "pizza \xFF"}}, 400, "invalid_text"},
        BadRequest{"TooLongChinese", kWebhookPath, {{"text", repeated("字", 10001)}}, 413, "text_too_long"},
        BadRequest{"TooLongAscii", kWebhookPath, {{"text", repeated("a", 10001)}}, 413, "text_too_long"},
        BadRequest{
            "UnknownUuid", "/webhook/00000000-0000-0000-0000-000000000000", {{"text", "hi"}}, 404, "unknown_webhook"},
        BadRequest{"ShortIdentifier", "/webhook/6f1c2b7e", {{"text", "hi"}}, 404, "unknown_webhook"},
        BadRequest{"ExtraSegment", kWebhookPath + "/x", {{"text", "hi"}}, 404, "unknown_webhook"},
        BadRequest{"UnknownPath", "/webhooks", {{"text", "hi"}}, 404, "not_found"}),
    [](const auto& info) { return info.param.name; });

TEST(Webhook, TextOfExactlyTheLimitIsDecorated) {
  // Counted in characters: 10,000 Chinese characters are 30,000 bytes and still allowed.
  const HttpResponse response = router().handle(get(kWebhookPath, {{"text", repeated("字", 10000)}}));
  EXPECT_EQ(response.status, 200);
}

TEST(Webhook, OtherMethodsAreRefused) {
  // Path and text are valid, so the method alone causes the refusal.
  HttpRequest request = get(kWebhookPath, {{"text", "pizza"}});
  request.method = "POST";
  const HttpResponse response = router().handle(request);
  EXPECT_EQ(response.status, 405);
  EXPECT_EQ(response.header("Allow"), "GET, OPTIONS");
}

TEST(Cors, GrantsOnlyTheAppOrigin) {
  const auto allowed = router().handle(get(kWebhookPath, {{"text", "pizza"}}, kOrigin));
  EXPECT_EQ(allowed.header("Access-Control-Allow-Origin"), kOrigin);
  EXPECT_EQ(allowed.header("Vary"), "Origin");

  // "null" is what browsers send for an opaque origin. The third value begins with the allowed
  // origin, which tells an exact comparison from a prefix match, and the last one sends no header.
  for (const std::optional<std::string>& origin :
       {std::optional<std::string>("https://evil.example"), std::optional<std::string>("null"),
        std::optional<std::string>("glyphery://app.evil"), std::optional<std::string>()}) {
    for (const std::string& path : {kWebhookPath, kUpdatePath}) {
      // Both parameters are sent so that one query suits both paths. Without a platform, the
      // update check uses the Linux fallback.
      const auto response = router().handle(get(path, {{"text", "pizza"}, {"version", "0.1.1"}}, origin));
      EXPECT_EQ(response.status, 200);
      EXPECT_FALSE(response.header("Access-Control-Allow-Origin").has_value()) << origin.value_or("(none)");
    }
  }
}

TEST(Cors, PreflightAllowsTheContentTypeHeaderForTheApp) {
  // The webhook gets no text here and still answers 204, because preflight is handled before the
  // query is read. The router looks only at Origin; the two request headers imitate what a browser
  // sends.
  for (const std::string& path : {kUpdatePath, kWebhookPath}) {
    HttpRequest request = get(path, {});
    request.method = "OPTIONS";
    request.headers["access-control-request-method"] = "GET";
    request.headers["access-control-request-headers"] = "content-type";
    const HttpResponse response = router().handle(request);
    EXPECT_EQ(response.status, 204);
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), kOrigin);
    EXPECT_NE(response.header("Access-Control-Allow-Headers").value_or("").find("Content-Type"), std::string::npos);
    EXPECT_NE(response.header("Access-Control-Allow-Methods").value_or("").find("GET"), std::string::npos);
  }
}

// Unlike a GET, which is answered without the grant, a preflight from a foreign origin gets an
// error status.
TEST(Cors, PreflightFromAnotherOriginIsRefused) {
  HttpRequest request = get(kUpdatePath, {}, "https://evil.example");
  request.method = "OPTIONS";
  const HttpResponse response = router().handle(request);
  EXPECT_EQ(response.status, 403);
  EXPECT_FALSE(response.header("Access-Control-Allow-Origin").has_value());
  EXPECT_FALSE(response.header("Access-Control-Allow-Headers").has_value());
}

struct UpdateCase {
  std::string version;
  std::string platform;
  bool has_update;
  std::string latest;
  std::string download;
};

void PrintTo(const UpdateCase& c, std::ostream* out) { *out << c.version << " on " << c.platform; }

// The table below registers these cases as Table/UpdateCheck, apart from the plain tests of the
// suite UpdateCheck.
class UpdateCheck : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(UpdateCheck, AnswersTheEnvelopeForThePlatform) {
  const UpdateCase& c = GetParam();
  const HttpResponse response = router().handle(get(kUpdatePath, {{"version", c.version}, {"platform", c.platform}}));
  ASSERT_EQ(response.status, 200);
  const Json body = body_of(response);
  // nlohmann::json compares 0 and 0.0 as equal, so the integer type needs its own check.
  ASSERT_TRUE(body.at("code").is_number_integer());
  EXPECT_EQ(body.at("code"), 0);
  EXPECT_EQ(body.at("msg"), "ok");
  const Json& data = body.at("data");
  EXPECT_EQ(data.at("hasUpdate"), c.has_update);
  EXPECT_EQ(data.at("latestVersion"), c.latest);
  EXPECT_EQ(data.at("downloadUrl"), c.download);
  // The Linux notes are empty and must still arrive as a string, not as null.
  EXPECT_TRUE(data.at("releaseNotes").is_string());
}

// 0.9.0 is older than 0.10.0 only when parts are compared as numbers, 9 against 10; as text it
// would be newer. 0.11.0 is ahead of the catalogue and gets no update. "Windows" is found after
// lower-casing, and the empty platform ends at the Linux fallback.
INSTANTIATE_TEST_SUITE_P(Table, UpdateCheck,
                         ::testing::Values(UpdateCase{"0.1.1", "windows", true, "0.10.0", "https://dl.example/win"},
                                           UpdateCase{"0.9.0", "windows", true, "0.10.0", "https://dl.example/win"},
                                           UpdateCase{"0.10.0", "windows", false, "0.10.0", "https://dl.example/win"},
                                           UpdateCase{"0.11.0", "windows", false, "0.10.0", "https://dl.example/win"},
                                           UpdateCase{"0.1.1", "Windows", true, "0.10.0", "https://dl.example/win"},
                                           UpdateCase{"0.1.1", "linux", true, "0.2.0", "https://dl.example/linux"},
                                           UpdateCase{"0.2.0", "linux", false, "0.2.0", "https://dl.example/linux"},
                                           // The app says "desktop" on Linux; unlisted platforms get the fallback.
                                           UpdateCase{"0.1.1", "desktop", true, "0.2.0", "https://dl.example/linux"},
                                           UpdateCase{"0.1.1", "", true, "0.2.0", "https://dl.example/linux"}));

TEST(UpdateCheck, MissingOrMalformedVersionIsAnErrorEnvelope) {
  // In turn: no version, an empty one, one without digits, one with an empty middle part, and one
  // where "-" follows the last number instead of a dot or the end.
  for (const auto& query : std::vector<std::vector<std::pair<std::string, std::string>>>{
           {{"platform", "windows"}},
           {{"version", ""}, {"platform", "windows"}},
           {{"version", "abc"}, {"platform", "windows"}},
           {{"version", "1..2"}, {"platform", "windows"}},
           {{"version", "0.1.1-beta"}, {"platform", "windows"}}}) {
    const HttpResponse response = router().handle(get(kUpdatePath, query));
    EXPECT_EQ(response.status, 200);
    const Json body = body_of(response);
    EXPECT_EQ(body.at("code"), 1);
    ASSERT_TRUE(body.at("msg").is_string());
    EXPECT_FALSE(body.at("msg").get<std::string>().empty());
    EXPECT_TRUE(body.at("data").is_null());
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), kOrigin);
  }
}

TEST(UpdateCheck, PlatformWithoutAnyReleaseIsAnErrorEnvelope) {
  // parse_releases accepts the missing fallback, so find returns null for "desktop" and the router
  // answers with code 2. The absent notes and address become empty strings.
  ReleaseCatalog only_windows =
      parse_releases(Json::parse(R"({"platforms": {"windows": {"version": "0.1.1"}}})")).catalog.value();
  const ServiceRouter strict({kUuid, kOrigin}, testing::fixture_lexicon(), only_windows);
  const Json body = body_of(strict.handle(get(kUpdatePath, {{"version", "0.1.1"}, {"platform", "desktop"}})));
  EXPECT_NE(body.at("code"), 0);
  EXPECT_FALSE(body.at("msg").get<std::string>().empty());
}

TEST(Releases, ShippedFileOffersTheCurrentVersionOnEveryPlatform) {
  const ReleasesLoad load = load_releases(GLYPHERY_SERVICES_RELEASES);
  ASSERT_TRUE(load.catalog) << load.error;
  for (const char* platform : {"windows", "linux", "macos", "desktop"}) {
    const Release* release = load.catalog->find(platform);
    // ASSERT rather than EXPECT, since the next lines dereference the pointer.
    ASSERT_NE(release, nullptr) << platform;
    // Tied to the contents of the releases file: a new version there needs the same change here.
    EXPECT_EQ(release->version_text, "0.1.1");
    EXPECT_TRUE(release->download_url.starts_with("https://")) << platform;
  }
}

TEST(Releases, RejectsBrokenFiles) {
  // Each text is valid JSON, so the refusal comes from parse_releases: the root is not an object,
  // the version is missing, the version has no digits, or the fallback is not a listed platform.
  for (const char* text :
       {R"([])", R"({"platforms": {"windows": {}}})", R"({"platforms": {"windows": {"version": "one"}}})",
        R"({"platforms": {"windows": {"version": "0.1.1"}}, "fallbackPlatform": "linux"})"})
    EXPECT_FALSE(parse_releases(Json::parse(text)).catalog.has_value()) << text;
}

}  // namespace
}  // namespace glyphery::services
