// Which documents may speak on the host-command channel: the interface's top-level document only.
#include "core/channel/channel_sender.h"

#include <gtest/gtest.h>

namespace glyphery {
namespace {

struct Case {
  const char* uri;
  bool accepted;
};

void expect_cases(std::string_view origin, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(is_interface_sender({.top_frame = true, .document_uri = c.uri}, origin), c.accepted)
        << c.uri << " as " << origin;
  }
}

TEST(ChannelSender, AcceptsOnlyTheInterfaceOriginOnTheCustomScheme) {
  expect_cases("glyphery://app", {
                                     {"glyphery://app/", true},
                                     {"glyphery://app", true},
                                     {"glyphery://app/index.html?q=1#top", true},
                                     {"GLYPHERY://APP/", true},  // scheme and host ignore case
                                     {"Glyphery://App/index.html", true},
                                     {"glyphery://app.evil/", false},
                                     {"glyphery://evil/", false},
                                     {"glyphery://apps/", false},
                                     {"glyphery://evil.app/", false},
                                     {"glyphery://app:8080/", false},
                                     {"glyphery://app:0/", false},
                                     {"glyphery://user@app/", false},
                                     {"glyphery://user:pw@app/", false},
                                     {"glyphery://app@evil/", false},
                                     {"glyphery:///app/", false},
                                     {"glyphery:app", false},
                                     {"https://app/", false},
                                     {"http://app/", false},
                                     {"glypheryx://app/", false},
                                     {"blob:glyphery://app/0f3c", false},
                                     {"about:srcdoc", false},
                                     {"about:blank", false},
                                     {"data:text/html,<p>", false},
                                     {"null", false},
                                     {"", false},
                                     {" glyphery://app/", false},
                                 });
}

TEST(ChannelSender, AcceptsOnlyTheInterfaceOriginOnHttp) {
  expect_cases("http://glyphery.localhost", {
                                                {"http://glyphery.localhost/", true},
                                                {"http://GLYPHERY.localhost/assets/x.js", true},
                                                {"https://glyphery.localhost/", false},
                                                {"http://glyphery.localhost:8080/", false},
                                                {"http://glyphery.localhost.evil.example/", false},
                                                {"http://evil.glyphery.localhost/", false},
                                                {"http://localhost/", false},
                                                {"about:srcdoc", false},
                                            });
}

TEST(ChannelSender, RefusesEveryFrameInsideTheWindow) {
  for (const char* uri : {"glyphery://app/", "about:srcdoc", "about:blank"}) {
    EXPECT_FALSE(is_interface_sender({.top_frame = false, .document_uri = uri}, "glyphery://app")) << uri;
  }
}

TEST(ChannelSender, RefusesEverythingWhenTheExpectedOriginIsNoOrigin) {
  EXPECT_FALSE(is_interface_sender({.top_frame = true, .document_uri = "about:blank"}, "about:blank"));
  EXPECT_FALSE(is_interface_sender({.top_frame = true, .document_uri = ""}, ""));
}

}  // namespace
}  // namespace glyphery
