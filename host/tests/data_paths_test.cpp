/*
 * Derives the data folder from environment values passed in as optionals, so the tests never
 * depend on the real environment. Linux takes an absolute XDG folder first and then an absolute
 * home; Windows appends to the app data path. With no usable base, both give nullopt.
 */
#include "core/store/data_paths.h"

#include <gtest/gtest.h>

namespace glyphery {
namespace {

using std::nullopt;
using Env = std::optional<std::string>;

TEST(LinuxDataFolder, FollowsTheXdgRule) {
  struct Case {
    Env xdg_data_home;
    Env home;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"/xdg", "/home/u", "/xdg/com.quorvel.glyphery"},
      {nullopt, "/home/u", "/home/u/.local/share/com.quorvel.glyphery"},
      {"", "/home/u", "/home/u/.local/share/com.quorvel.glyphery"},              // empty counts as unset
      {"relative/dir", "/home/u", "/home/u/.local/share/com.quorvel.glyphery"},  // relative is ignored
      {nullopt, nullopt, nullopt},
      {nullopt, "", nullopt},
      {nullopt, "not/absolute", nullopt},
      {"/xdg", nullopt, "/xdg/com.quorvel.glyphery"},
  };
  for (const auto& c : cases) {
    auto folder = linux_data_folder(c.xdg_data_home, c.home);
    SCOPED_TRACE(c.xdg_data_home.value_or("<unset>") + " | " + c.home.value_or("<unset>"));
    // Has to stop the test on a mismatch, since the next line dereferences c.expected whenever a
    // folder came back.
    ASSERT_EQ(folder.has_value(), c.expected.has_value());
    if (folder) EXPECT_EQ(folder->generic_string(), *c.expected);  // "/" on Windows too
  }
}

TEST(WindowsDataFolder, IsTheIdentifierFolderInsideAppData) {
  // With or without a trailing backslash on the input, the result has one separator before the
  // identifier and one at the end.
  EXPECT_EQ(windows_data_folder(std::string(R"(C:\Users\Li\AppData\Roaming)")),
            R"(C:\Users\Li\AppData\Roaming\com.quorvel.glyphery\)");
  EXPECT_EQ(windows_data_folder(std::string(R"(C:\Users\Li\AppData\Roaming\)")),
            R"(C:\Users\Li\AppData\Roaming\com.quorvel.glyphery\)");
  EXPECT_EQ(windows_data_folder(std::string("")), nullopt);
  EXPECT_EQ(windows_data_folder(nullopt), nullopt);
}

}  // namespace
}  // namespace glyphery
