/*
 * Checks how a request to the program is turned from a command-line option into a command, from a
 * command into a line of text ending in a newline, and back again. The name derived from the data
 * folder is tested next, together with the socket path built from it. The last test reads desktop
 * settings out of stored JSON. No test leaves state for another, so they can run in any order.
 */
#include "core/shell/instance_command.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/shell/desktop_settings.h"

namespace glyphery {
namespace {

TEST(InstanceCommand, OptionsAndTheirLinesRoundTrip) {
  EXPECT_EQ(instance_option("--toggle"), InstanceCommand::toggle);
  EXPECT_EQ(instance_option("--quit"), InstanceCommand::quit);
  // Matching is exact, in case and length. "--show" is refused although show is a command: it has
  // a line of its own but no option.
  for (const char* other : {"--show", "toggle", "--toggle=1", "-t", "", "--QUIT"})
    EXPECT_EQ(instance_option(other), std::nullopt) << other;

  for (const auto command : {InstanceCommand::show, InstanceCommand::toggle, InstanceCommand::quit}) {
    std::string line = encode_instance_command(command);
    // The decoder takes the line without its newline, so the reader has to strip it first, as done
    // here.
    ASSERT_EQ(line.back(), '\n');
    line.pop_back();
    EXPECT_EQ(decode_instance_command(line), command);
  }
  // Nothing is trimmed, and two commands in one text are refused rather than the first being
  // taken.
  for (const char* garbage : {"", "show ", "SHOW", "quit\r", "toggle\nquit"})
    EXPECT_EQ(decode_instance_command(garbage), std::nullopt) << garbage;
}

TEST(InstanceCommand, TheLastRunningCopyOptionOfTheArgumentsIsTheRequest) {
  using Arguments = std::vector<std::string_view>;
  // "--" does not end the options: in the last row the "--quit" after it still counts and, being
  // last, wins over "--toggle".
  const std::vector<std::pair<Arguments, std::optional<InstanceCommand>>> cases{
      {{}, std::nullopt},
      {{"--"}, std::nullopt},
      {{"--toggle"}, InstanceCommand::toggle},
      {{"--quit", "--toggle"}, InstanceCommand::toggle},
      {{"--toggle", "--", "--quit"}, InstanceCommand::quit},
  };
  for (const auto& [arguments, expected] : cases)
    EXPECT_EQ(requested_instance_command(arguments), expected) << arguments.size();
}

// With this runtime folder the path has 15 + 25 + 5 = 45 characters: folder and slash, name,
// ".sock".
TEST(InstanceCommand, SocketPathIsShortStableAndPerDataFolder) {
  const auto a = instance_socket_path("/run/user/1000", "/home/ann/.local/share/com.quorvel.glyphery");
  // A trailing slash on the runtime folder must not lead to a different socket.
  const auto again = instance_socket_path("/run/user/1000/", "/home/ann/.local/share/com.quorvel.glyphery");
  const auto other = instance_socket_path("/run/user/1000", "/tmp/elsewhere/com.quorvel.glyphery");
  ASSERT_TRUE(a && again && other);
  EXPECT_EQ(*a, *again);
  EXPECT_NE(*a, *other);
  EXPECT_TRUE(a->starts_with("/run/user/1000/glyphery-"));
  EXPECT_TRUE(a->ends_with(".sock"));
  // A long data folder still gives a path within the 108 bytes of a Unix socket address.
  EXPECT_LT(instance_socket_path("/run/user/1000", std::string(4000, 'x'))->size(), 60u);
  // An empty or relative runtime folder gives no path at all.
  EXPECT_EQ(instance_socket_path("", "/data"), std::nullopt);
  EXPECT_EQ(instance_socket_path("run/user", "/data"), std::nullopt);
}

TEST(InstanceCommand, NameIsStablePerDataFolderAndFitsAWindowsObjectName) {
  const std::string folder = "C:\\Users\\Ann\\AppData\\Roaming\\com.quorvel.glyphery";
  EXPECT_EQ(instance_name(folder), instance_name(folder));
  EXPECT_NE(instance_name(folder), instance_name("C:\\Users\\Bob\\AppData\\Roaming\\com.quorvel.glyphery"));
  const std::string name = instance_name(std::string(4000, 'x'));
  EXPECT_EQ(name.size(), 25u);  // "glyphery-" and 16 hex digits, whatever the folder
  // This checks which characters occur, not where they stand.
  EXPECT_EQ(name.find_first_not_of("glyphery-0123456789abcdef"), std::string::npos) << name;
  // The socket is named the same way.
  EXPECT_EQ(*instance_socket_path("/run/user/1000", folder), "/run/user/1000/" + instance_name(folder) + ".sock");
}

TEST(DesktopSettings, ReadsTheStoredKeysAndFallsBackPerKey) {
  const DesktopSettings defaults = desktop_settings_of(StoreValue::parse("{}"));
  EXPECT_FALSE(defaults.keep_running);
  EXPECT_EQ(defaults.summon_shortcut, "Super+Alt+E");
  EXPECT_FALSE(defaults.paste_back);
  EXPECT_FALSE(defaults.restore_clipboard);

  // Each value differs from its default, so a key that was not read would show.
  const DesktopSettings set = desktop_settings_of(StoreValue::parse(
      R"({"keepRunning":true,"summonShortcut":"Ctrl+Shift+Space","pasteBack":true,"restoreClipboard":true})"));
  EXPECT_TRUE(set.keep_running);
  EXPECT_EQ(set.summon_shortcut, "Ctrl+Shift+Space");
  EXPECT_TRUE(set.paste_back);
  EXPECT_TRUE(set.restore_clipboard);

  // A value of the wrong kind is that key's default; an empty shortcut means none.
  const DesktopSettings odd =
      desktop_settings_of(StoreValue::parse(R"({"keepRunning":"yes","summonShortcut":"","pasteBack":1})"));
  EXPECT_FALSE(odd.keep_running);
  // An empty string is still a string, so the default shortcut does not replace it.
  EXPECT_EQ(odd.summon_shortcut, "");
  EXPECT_FALSE(odd.paste_back);
  // A root that is not an object also gives the defaults.
  EXPECT_FALSE(desktop_settings_of(StoreValue::parse("[true]")).keep_running);
}

}  // namespace
}  // namespace glyphery
