// The WebView2 window's decisions without the runtime: what WebResourceRequested answers, which
// sources the channel trusts, where navigation may go, what a new window does, how a failed web
// process is recovered, the channel's wire format and the start-up failure texts.
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel/channel.h"
#include "platform/win32/webview2_policy.h"
#include "webview2_channel_script.h"

namespace glyphery::platform::webview2 {
namespace {

// Feeds literal URIs, channel messages and failure codes to the policy functions and compares the
// results. The request tests share one fixture: pack compresses each body with Brotli, the asset
// table is built from the packed bytes, and the expected body is the plain text, so a passing
// lookup has also unpacked it. The same table is used twice, first through
// answer_interface_request as a bare decision, then through answer_resource_request with FakeSteps
// standing in for the calls that can fail. The later tests use no fixture and can be read on their
// own.
std::vector<unsigned char> pack(const std::string& text) {
  size_t size = BrotliEncoderMaxCompressedSize(text.size());
  std::vector<unsigned char> out(size);
  // size goes in as the capacity of out and comes back as the encoded length. The resize below
  // depends on that: without it the vector would keep unused zero bytes after the stream.
  BrotliEncoderCompress(5, 22, BROTLI_MODE_GENERIC, text.size(), reinterpret_cast<const uint8_t*>(text.data()), &size,
                        out.data());
  out.resize(size);
  return out;
}

// Members are initialised from top to bottom, so the texts must stay above the packed vectors, and
// those above the table built from them. GoogleTest constructs a new fixture for each test, so no
// test sees another's changes.
class InterfaceRequests : public ::testing::Test {
 protected:
  const std::string html = "<!DOCTYPE html><html lang=\"zh-CN\"><body><div id=\"root\"></div></body></html>";
  // The text holds multi-byte UTF-8 characters, so the body comparison also covers bytes outside
  // ASCII. pack counts bytes, not characters.
  const std::string js = "console.log('表情');";
  const std::string css = "body{margin:0}";
  const std::string json = "{\"smileys_emotion\":[]}";
  std::vector<unsigned char> html_z = pack(html), js_z = pack(js), css_z = pack(css), json_z = pack(json);
  std::vector<AssetEntry> table = {
      {"/index.html", html_z},
      {"/assets/index-abc.js", js_z},
      {"/assets/index-def.css", css_z},
      {"/data/animatedEmojiData.json", json_z},
  };
};

// The URI is reduced to a path before the lookup: a bare origin gives the entry document, and
// "?v=2#top" is dropped, so that row still finds /data/animatedEmojiData.json.
TEST_F(InterfaceRequests, InterfaceOriginUrisAreAnsweredFromTheAssetTable) {
  struct Case {
    const char* uri;
    // Points at the fixture's plain text, which is compared with the body after unpacking.
    const std::string* body;
    const char* type;
  } cases[] = {
      {"http://glyphery.localhost/", &html, "text/html"},
      {"http://glyphery.localhost", &html, "text/html"},
      {"http://glyphery.localhost/index.html", &html, "text/html"},
      {"http://glyphery.localhost/assets/index-abc.js", &js, "text/javascript"},
      {"http://glyphery.localhost/assets/index-def.css", &css, "text/css"},
      {"http://glyphery.localhost/data/animatedEmojiData.json", &json, "application/json"},
      {"http://glyphery.localhost/data/animatedEmojiData.json?v=2#top", &json, "application/json"},
      // Unknown paths get the entry document, typed as such whatever their extension.
      {"http://glyphery.localhost/assets/missing.js", &html, "text/html"},
      {"http://glyphery.localhost/Index.html", &html, "text/html"},
  };
  for (const auto& c : cases) {
    const InterfaceResponse response = answer_interface_request(table, c.uri);
    EXPECT_EQ(response.status, 200) << c.uri;
    EXPECT_EQ(response.body, *c.body) << c.uri;
    EXPECT_EQ(response.content_type, c.type) << c.uri;
    // The whole header text is compared, so an extra header or a trailing line break would fail
    // here.
    EXPECT_EQ(response_headers(response), std::string("Content-Type: ") + c.type) << c.uri;
  }
}

TEST_F(InterfaceRequests, OtherUrisAreRefusedRatherThanLeftToTheNetwork) {
  for (const char* uri :
       {"http://glyphery.localhost.example.com/", "http://glyphery.localhost:8080/", "https://glyphery.localhost/",
        "http://other.localhost/index.html", "http://example.com/", "http://glyphery.localhostx/", ""}) {
    const InterfaceResponse response = answer_interface_request(table, uri);
    EXPECT_EQ(response.status, 403) << uri;
    EXPECT_TRUE(response.body.empty()) << uri;
    EXPECT_EQ(response_headers(response), "") << uri;
  }
}

// WebView2's calls for answering a request, each of which can be made to fail. Responses that
// reach the event are recorded.
struct FakeSteps {
  struct Body {
    std::string bytes;
  };
  struct Response {
    int status = 0;
    std::string reason, headers, body;
  };
  // The defaults describe a request that cannot be read, with every later step working. A row
  // therefore names just what it changes, and a row that wants a readable request must set uri.
  // Designated initialisers have to follow the declaration order, so moving a field here breaks
  // the rows below.
  struct Setup {
    std::optional<std::string> uri = std::nullopt;  // none: the request cannot be read
    bool body_fails = false;                        // a stream of bytes cannot be made (an empty body needs none)
    std::set<int> response_fails = {};              // CreateWebResourceResponse fails for these statuses
    std::set<int> put_fails = {};                   // put_Response fails for these statuses
    bool fallback_fails = false;
  };
  // The test fills this struct by position as {setup, put, fallback_put}, so the order of these
  // three members matters.
  Setup setup;
  std::vector<Response> put;
  bool fallback_put = false;

  std::optional<std::string> request_uri() { return setup.uri; }
  // An empty body succeeds even when body_fails is set. That lets the "no body stream" row end in
  // a 500: the page's body cannot be made, but the error response has an empty one.
  std::optional<Body> make_body(std::string_view bytes) {
    if (setup.body_fails && !bytes.empty()) return std::nullopt;
    return Body{std::string(bytes)};
  }
  // Failure is chosen by status, so the 200 can fail while the 500 that replaces it still works.
  // The bytes are copied into the response, so the record does not depend on the Body living on.
  std::optional<Response> make_response(Body& body, int status, std::string_view reason, std::string_view headers) {
    if (setup.response_fails.count(status) != 0) return std::nullopt;
    return Response{status, std::string(reason), std::string(headers), body.bytes};
  }
  // A refused response is not recorded, so put holds just what reached the event, and its size
  // shows whether more than one did.
  bool put_response(Response& response) {
    if (setup.put_fails.count(response.status) != 0) return false;
    put.push_back(response);
    return true;
  }
  bool put_fallback() {
    if (setup.fallback_fails) return false;
    fallback_put = true;
    return true;
  }
};

// Every failure still gives the event a local response, never leaving the request to the network.
TEST_F(InterfaceRequests, EveryFailedStepStillAnswersLocally) {
  const std::string root = "http://glyphery.localhost/";
  const std::string foreign = "http://127.0.0.1/";
  // expected is the reported outcome and status is what the event really received. Both are
  // checked, so a result that does not match the response put on the event fails.
  struct Case {
    const char* name;
    FakeSteps::Setup setup;
    ResourceAnswer expected;
    int status;  // of the one response put on the event; 0 for none
  } cases[] = {
      {"all steps work", {.uri = root}, ResourceAnswer::answered, 200},
      {"a foreign URI", {.uri = foreign}, ResourceAnswer::answered, 403},
      {"the request cannot be read", {}, ResourceAnswer::server_error, 500},
      {"no body stream", {.uri = root, .body_fails = true}, ResourceAnswer::server_error, 500},
      {"the asset's response cannot be made",
       {.uri = root, .response_fails = {200}},
       ResourceAnswer::server_error,
       500},
      {"the asset's response cannot be put", {.uri = root, .put_fails = {200}}, ResourceAnswer::server_error, 500},
      {"the 403 cannot be put", {.uri = foreign, .put_fails = {403}}, ResourceAnswer::server_error, 500},
      {"no response can be made", {.uri = root, .response_fails = {200, 500}}, ResourceAnswer::fallback, 0},
      {"no response can be put", {.uri = root, .put_fails = {200, 500}}, ResourceAnswer::fallback, 0},
      {"unreadable request, no 500", {.response_fails = {500}}, ResourceAnswer::fallback, 0},
      {"nothing left",
       {.uri = root, .body_fails = true, .response_fails = {500}, .fallback_fails = true},
       ResourceAnswer::unanswered,
       0},
  };
  // The last row goes through every level: the page's body fails, the 500 gets its empty body but
  // no response, and the fallback fails too, which gives unanswered. Without fallback_fails the
  // same row would stop at fallback.
  for (const auto& c : cases) {
    // New steps for each row, so responses recorded for one case cannot count towards the next.
    FakeSteps steps{c.setup, {}, false};
    EXPECT_EQ(answer_resource_request(table, steps), c.expected) << c.name;
    // Status 0 means no response was put. The fallback flag then separates the two outcomes left:
    // true for fallback, false for unanswered. The checks below read put[0], so these rows must
    // not reach them.
    if (c.status == 0) {
      EXPECT_TRUE(steps.put.empty()) << c.name;
      EXPECT_EQ(steps.fallback_put, c.expected == ResourceAnswer::fallback) << c.name;
      continue;
    }
    // Must be an ASSERT, since put[0] is read next. Exactly one also means that a 200 which failed
    // is not on the event beside its 500.
    ASSERT_EQ(steps.put.size(), 1u) << c.name;
    EXPECT_FALSE(steps.fallback_put) << c.name;
    const FakeSteps::Response& response = steps.put[0];
    EXPECT_EQ(response.status, c.status) << c.name;
    if (c.status == 200) {
      EXPECT_EQ(response.body, html) << c.name;
      EXPECT_EQ(response.headers, "Content-Type: text/html") << c.name;
    } else {
      // Just 403 and 500 reach this branch, so anything other than 500 is expected to say
      // Forbidden.
      EXPECT_EQ(response.reason, c.status == 500 ? "Internal Server Error" : "Forbidden") << c.name;
      EXPECT_EQ(response.body, "") << c.name;
      EXPECT_EQ(response.headers, "") << c.name;
    }
  }
}

// A query after the path is accepted. The address with the interface's origin inside its path
// shows that the origin has to stand at the start, not just occur somewhere.
TEST(WebView2Origin, OnlyInterfaceDocumentsCountAsTheInterface) {
  EXPECT_TRUE(is_interface_document("http://glyphery.localhost/"));
  EXPECT_TRUE(is_interface_document("http://glyphery.localhost/index.html?x=1"));
  for (const char* uri : {"http://glyphery.localhost.evil.com/", "http://glyphery.localhost:81/",
                          "https://glyphery.localhost/", "http://evil.com/http://glyphery.localhost/", "about:blank",
                          "file:///C:/glyphery/index.html", "glyphery://app/", ""}) {
    EXPECT_FALSE(is_interface_document(uri)) << uri;
  }
}

// The host is compared without regard to case, so Glyphery.LOCALHOST passes. A user name before
// the right host is refused, as are a subdomain, another port and the opaque "null".
TEST(WebView2Messages, OnlyTheInterfaceOriginsDocumentSpeaksOnTheChannel) {
  for (const char* source :
       {"http://glyphery.localhost/", "http://glyphery.localhost/index.html?x=1#y", "http://Glyphery.LOCALHOST/"}) {
    EXPECT_TRUE(channel_message_from_interface(source)) << source;
  }
  for (const char* source :
       {"http://glyphery.localhost.evil.com/", "http://evil.glyphery.localhost/", "http://glyphery.localhost:81/",
        "https://glyphery.localhost/", "http://user@glyphery.localhost/", "http://evil.com/http://glyphery.localhost/",
        "about:blank", "about:srcdoc", "null", "data:text/html,x", "file:///C:/glyphery/index.html", "glyphery://app/",
        ""}) {
    EXPECT_FALSE(channel_message_from_interface(source)) << source;
  }
}

// about:blank and about:srcdoc are where the two frames differ: iframes without an address of
// their own load these, so child frames need them, while the top frame would lose the interface.
// data:, javascript: and file: are refused in both.
TEST(WebView2Navigation, TheTopFrameStaysOnTheInterfaceOrigin) {
  struct Case {
    const char* uri;
    bool top;
    bool child;
  } cases[] = {
      {"http://glyphery.localhost/", true, true},
      {"http://glyphery.localhost/index.html#settings", true, true},
      {"https://example.com/", false, false},
      {"http://glyphery.localhost.example.com/", false, false},
      {"about:blank", false, true},
      {"about:srcdoc", false, true},
      {"data:text/html,<p>x</p>", false, false},
      {"javascript:alert(1)", false, false},
      {"file:///C:/Windows/win.ini", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(navigation_allowed(c.uri, Frame::top), c.top) << c.uri;
    EXPECT_EQ(navigation_allowed(c.uri, Frame::child), c.child) << c.uri;
  }
}

TEST(WebView2NewWindow, WebAddressesGoToTheBrowserAndNothingElseOpens) {
  EXPECT_EQ(decide_new_window("https://emojipedia.org/grinning-face"), NewWindow::open_in_browser);
  EXPECT_EQ(decide_new_window("http://example.com/"), NewWindow::open_in_browser);
  for (const char* uri : {"http://glyphery.localhost/", "about:blank", "file:///C:/x", "javascript:void(0)",
                          "mailto:a@example.com", "HTTPS://example.com/", " https://example.com/", ""}) {
    EXPECT_EQ(decide_new_window(uri), NewWindow::ignore) << uri;
  }
}

TEST(WebView2ProcessFailed, OnlyTheBrowserAndTheTopPagesRendererNeedTheWindow) {
  struct Case {
    // A plain int, so the table can hold 42, a value with no recovery of its own, and show that
    // unlisted kinds fall to none.
    int kind;
    ProcessRecovery recovery;
  };
  const Case cases[] = {
      {0, ProcessRecovery::recreate_web_view},  // browser process exited: the web view is closed
      {1, ProcessRecovery::reload_interface},   // the top page's renderer exited: an error page shows
      {2, ProcessRecovery::none},               // renderer unresponsive: reported again until it answers
      {3, ProcessRecovery::none},               // a child frame's renderer
      {4, ProcessRecovery::none},               // utility
      {5, ProcessRecovery::none},               // sandbox helper
      {6, ProcessRecovery::none},               // GPU
      {7, ProcessRecovery::none},               // plug-in
      {8, ProcessRecovery::none},               // plug-in broker
      {9, ProcessRecovery::none},               // unknown process
      {42, ProcessRecovery::none},              // a kind newer than this program
  };
  for (const Case& c : cases) EXPECT_EQ(recovery_for_process_failure(c.kind), c.recovery) << c.kind;
}

// Only the start's web view is fatal; one made again after its browser process died shows the
// notice instead, wherever its setup failed.
TEST(WebView2ProcessFailed, AFailedRecreationShowsTheNoticeInsteadOfEndingTheRun) {
  EXPECT_EQ(on_web_view_setup_failure(WebViewSetup::first), SetupFailure::end_run);
  EXPECT_EQ(on_web_view_setup_failure(WebViewSetup::recreated), SetupFailure::show_notice);
}

// Only the id is needed here: the second message has no token and still yields "a:2". Otherwise
// the result is nullopt, whether the id is missing, empty, a number or too long, or the message is
// not an object, is cut short or is nested too deeply.
TEST(WebView2Messages, TheCallIdIsTakenFromTheChannelMessage) {
  EXPECT_EQ(web_message_call_id(R"({"id":"k3x:1","token":"t","name":"clipboard_write_text","args":{}})"), "k3x:1");
  EXPECT_EQ(web_message_call_id(R"({"id":"a:2","name":"open_external_url"})"), "a:2");
  const std::string too_long = "{\"id\":\"" + std::string(kMaxCallIdLength + 1, 'a') + "\"}";
  // The 200 brackets are balanced, so this is valid JSON with a good id and can be refused for its
  // depth alone.
  const std::string too_deep = "{\"id\":\"a\",\"args\":" + std::string(200, '[') + std::string(200, ']') + "}";
  for (const std::string& raw :
       {std::string(R"({"id":7,"name":"x"})"), std::string(R"({"id":"","name":"x"})"), std::string(R"({"name":"x"})"),
        std::string(R"(["id","a"])"), std::string("\"a\""), std::string("{\"id\":\"a\""), too_long, too_deep}) {
    EXPECT_EQ(web_message_call_id(raw), std::nullopt) << raw.substr(0, 60);
  }
}

// The reply is embedded as a JSON object, not as a quoted string. Both sides are parsed before
// comparing, so key order and spacing do not matter.
TEST(WebView2Messages, RepliesCarryTheIdAndTheChannelsReply) {
  const Json success = Json::parse(encode_web_reply("k:1", encode_reply(Outcome::success(Json{{"a", "表情"}}))));
  EXPECT_EQ(success, Json::parse(R"({"id":"k:1","reply":{"ok":true,"value":{"a":"表情"}}})"));
  const Json error = Json::parse(encode_web_reply("k:2", encode_reply(Outcome::failure("invalid_url"))));
  EXPECT_EQ(error, Json::parse(R"({"id":"k:2","reply":{"ok":false,"value":"invalid_url"}})"));
  // A reply that does not parse is replaced by a failure under the same id, so the caller still
  // gets an answer.
  const Json broken = Json::parse(encode_web_reply("k:3", "{not json"));
  EXPECT_EQ(broken["reply"], Json::parse(R"({"ok":false,"value":"malformed_reply"})"));
}

TEST(WebView2ChannelScript, TheEmbeddedSourceIsCalledWithTheTokenAndOrigin) {
  const std::string script = channel_script("0123abcd\"</script>");
  // Makes sure that the 200-character prefix compared next is a full one; an empty source would
  // match any script.
  ASSERT_GT(kChannelScriptSource.size(), 200u);
  // rfind with position 0 can match just at the start, so this is a starts-with test.
  EXPECT_EQ(script.rfind(std::string(kChannelScriptSource.substr(0, 200)), 0), 0u) << "starts with the source";
  EXPECT_NE(kChannelScriptSource.find("chrome.webview"), std::string_view::npos);
  // In this raw string the backslash is literal: the quote inside the token must arrive escaped,
  // while </script> passes unchanged.
  EXPECT_NE(script.find(R"((window, "0123abcd\"</script>", "http://glyphery.localhost");)"), std::string::npos)
      << "the token is quoted as a JSON string: " << script.substr(script.size() - 120);
}

TEST(WebView2Failure, AMissingRuntimeIsToldAsSuch) {
  // The not-found code gets its own wording but still shows the number. Any other code gets the
  // general sentence, with the system's text followed by the code in hexadecimal.
  const std::string missing = describe_environment_failure(kRuntimeNotFound, "The system cannot find the file.");
  EXPECT_NE(missing.find("WebView2 Runtime is not installed"), std::string::npos) << missing;
  EXPECT_NE(missing.find("0x80070002"), std::string::npos) << missing;
  const std::string other = describe_environment_failure(0x80070005u, "Access is denied.");
  EXPECT_EQ(other, "the WebView2 environment could not be created: Access is denied. (0x80070005)");
}

}  // namespace
}  // namespace glyphery::platform::webview2
