#include <gtest/gtest.h>

#include "core/channel/channel.h"
#include "core/shell/app_description.h"

namespace glyphery {
namespace {

class ChannelTest : public ::testing::Test {
 protected:
  ChannelTest() {
    services.add_sync("clipboard_write_text", [this](const Json& args) {
      written = args.at("text").get<std::string>();
      return Outcome::success();
    });
    services.add_sync("store_get", [](const Json&) -> Outcome { throw std::runtime_error("boom"); });
    commands.add_async("download_https_file", [this](const Json&, Reply reply) { pending = std::move(reply); });
  }

  // Replies are kept on the fixture: an async command may settle after call() returned.
  Json call(const std::string& raw, bool from_origin = true) {
    const size_t before = replies.size();
    channel.handle(raw, from_origin, [this](std::string r) { replies.push_back(std::move(r)); });
    EXPECT_LE(replies.size(), before + 1);
    return replies.size() > before ? Json::parse(replies.back()) : Json();
  }

  static std::string message(const std::string& name, const Json& args, const std::string& token = "secret") {
    return Json{{"token", token}, {"name", name}, {"args", args}}.dump();
  }

  CommandTable services, commands;
  Channel channel{"secret", services, commands, main_window_refusals()};
  std::string written;
  Reply pending;
  std::vector<std::string> replies;
};

TEST_F(ChannelTest, RunsGrantedServicesAndHostCommands) {
  EXPECT_EQ(call(message("clipboard_write_text", {{"text", "😀"}})), (Json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(written, "😀");

  EXPECT_TRUE(call(message("download_https_file", Json::object())).is_null());  // settles later
  ASSERT_TRUE(pending);
  pending(Outcome::failure("http_404"));
  EXPECT_EQ(Json::parse(replies.back()), (Json{{"ok", false}, {"value", "http_404"}}));
}

TEST_F(ChannelTest, RejectsWithErrorTexts) {
  struct Case {
    std::string raw;
    bool from_origin;
    std::string error;
  } cases[] = {
      {message("clipboard_read_image", Json::object()), true, "command_not_granted: clipboard_read_image"},
      {message("format_disk", Json::object()), true, "unknown_command: format_disk"},
      {message("clipboard_write_text", {{"text", "x"}}, "guess"), true, "not_interface_origin"},
      {message("clipboard_write_text", {{"text", "x"}}), false, "not_interface_origin"},
      {"not json", true, "malformed_message"},
      {"[1,2]", true, "malformed_message"},
      {R"({"token":"secret","args":{}})", true, "missing_command_name"},
      {R"({"token":"secret","name":7})", true, "missing_command_name"},
      {R"({"token":"secret","name":"clipboard_write_text","args":"text"})", true, "arguments_not_an_object"},
      {message("store_get", Json::object()), true, "internal_error: boom"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(call(c.raw, c.from_origin), (Json{{"ok", false}, {"value", c.error}})) << c.raw;
  }
  EXPECT_TRUE(written.empty());
}

TEST_F(ChannelTest, RefusesValuesNestedDeeperThan128Levels) {
  // The message object and `args` take two levels; brackets inside strings do not count.
  auto nested = [](int levels) {
    Json value = 1;
    for (int i = 0; i < levels; ++i) value = Json::array({value});
    return value;
  };
  const std::string brackets(500, '[');
  EXPECT_EQ(call(message("clipboard_write_text", {{"text", brackets}, {"v", nested(126)}})),
            (Json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(written, brackets);
  EXPECT_EQ(call(message("clipboard_write_text", {{"text", "x"}, {"v", nested(127)}})),
            (Json{{"ok", false}, {"value", "nesting_too_deep"}}));
  EXPECT_EQ(call(std::string(100000, '[')), (Json{{"ok", false}, {"value", "nesting_too_deep"}}));
  EXPECT_EQ(written, brackets);
}

TEST(GrantedServices, KeepsExactlyTheGrantedServicesThatExist) {
  CommandTable all;
  std::vector<std::string> ran;
  for (const char* name : {"clipboard_write_text", "clipboard_write_html", "store_get", "fs_read_file"}) {
    all.add_sync(name, [&ran, name](const Json&) {
      ran.emplace_back(name);
      return Outcome::success(name);
    });
  }
  all.add_async("store_save", [&ran](const Json&, const Reply& reply) {
    ran.emplace_back("store_save");
    reply(Outcome::success());
  });
  const CommandTable granted = granted_services(all, main_window_grant());

  for (const char* name : {"clipboard_write_html", "fs_read_file"}) EXPECT_EQ(granted.find(name), nullptr) << name;
  // Granted but not provided: stays unknown rather than inventing a handler.
  EXPECT_EQ(granted.find("clipboard_read_text"), nullptr);
  for (const char* name : {"clipboard_write_text", "store_get", "store_save"}) {
    const Handler* handler = granted.find(name);
    ASSERT_NE(handler, nullptr) << name;
    std::optional<Outcome> outcome;
    CommandTable::call(*handler, Json::object(), [&](Outcome o) { outcome = std::move(o); });
    ASSERT_TRUE(outcome.has_value()) << name;
    EXPECT_TRUE(outcome->ok) << name;
  }
  EXPECT_EQ(ran, (std::vector<std::string>{"clipboard_write_text", "store_get", "store_save"}));
  // Through a channel, a service outside the grant is refused like any unknown name.
  CommandTable no_commands;
  Channel channel("t", granted, no_commands, main_window_refusals());
  std::string reply;
  channel.handle(R"({"token":"t","name":"clipboard_write_html","args":{}})", true,
                 [&](std::string r) { reply = std::move(r); });
  EXPECT_EQ(Json::parse(reply), (Json{{"ok", false}, {"value", "command_not_granted: clipboard_write_html"}}));
}

TEST(GrantedServices, TheMainWindowGrantHoldsTheClipboardTextAndEveryStoreOperation) {
  const auto& grant = main_window_grant();
  EXPECT_EQ(grant.size(), 16u);
  for (const auto& refused : main_window_refusals()) EXPECT_FALSE(grant.contains(refused)) << refused;
}

TEST(ChannelReply, ReplacesInvalidUtf8InsteadOfThrowing) {
  const std::string reply = encode_reply(Outcome::success(std::string("a\xff")));
  EXPECT_EQ(Json::parse(reply)["value"], "a\xEF\xBF\xBD");
}

TEST(InterfaceOrigin, MatchesOnlyTheGivenOrigin) {
  // Each backend serves the interface from its own origin: a custom scheme under WebKitGTK,
  // http://glyphery.localhost under WebView2.
  const struct {
    const char* uri;
    const char* origin;
    bool matches;
  } cases[] = {
      {"glyphery://app/", "glyphery://app", true},
      {"glyphery://app/index.html?x", "glyphery://app", true},
      {"glyphery://app", "glyphery://app", true},
      {"glyphery://app.evil/", "glyphery://app", false},
      {"glyphery://apps/", "glyphery://app", false},
      {"https://app/", "glyphery://app", false},
      {"about:blank", "glyphery://app", false},
      {"http://glyphery.localhost/", "http://glyphery.localhost", true},
      {"http://glyphery.localhost/data/x.json", "http://glyphery.localhost", true},
      {"http://glyphery.localhost.evil.example/", "http://glyphery.localhost", false},
      {"http://glyphery.localhost:8080/", "http://glyphery.localhost", false},
      {"https://glyphery.localhost/", "http://glyphery.localhost", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_uri_of_origin(c.uri, c.origin), c.matches) << c.uri << " vs " << c.origin;
}

TEST(MainWindowGrant, HoldsTheClipboardTextAndEveryStoreOperation) {
  const auto& grant = main_window_grant();
  EXPECT_EQ(grant.size(), 16u);
  EXPECT_TRUE(grant.contains("clipboard_write_text"));
  EXPECT_TRUE(grant.contains("store_save"));
  EXPECT_FALSE(grant.contains("clipboard_read_image"));
  EXPECT_FALSE(grant.contains("open_external_url"));  // host commands bypass the grant
}

}  // namespace
}  // namespace glyphery
