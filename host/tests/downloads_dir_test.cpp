/*
 * Checks how the downloads folder is chosen from environment variables and the user-dirs.dirs file
 * without using the real ones. Most cases go through resolve, which presents two maps to
 * xdg_downloads_dir as its environment and its files, so each test states its whole world in one
 * call. Only the symbolic link test needs real folders, since links cannot be judged from the text
 * of a path. The line parser and the Windows variant take plain strings and are called directly.
 * No state is shared, so the tests can run in any order.
 */
#include "core/downloads/downloads_dir.h"

#include <map>

#include <gtest/gtest.h>

#include "temp_dir.h"

namespace glyphery {
namespace {

using Env = std::map<std::string, std::string>;
using Files = std::map<std::string, std::string>;

// A key missing from a map means an unset variable or a file that cannot be read, which differs
// from an empty value: without HOME there is no result, while an empty HOME still gives
// "Downloads".
std::optional<std::filesystem::path> resolve(const Env& env, const Files& files = {}) {
  EnvLookup lookup = [env](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
  FileReader reader = [files](const std::filesystem::path& path) -> std::optional<std::string> {
    // The generic form has forward slashes on every system, so the map keys can be written one
    // way.
    auto it = files.find(path.generic_string());
    if (it == files.end()) return std::nullopt;
    return it->second;
  };
  return xdg_downloads_dir(lookup, reader);
}

TEST(XdgDownloadsDir, IsUnavailableWithoutAUsableHome) {
  EXPECT_EQ(resolve({}), std::nullopt);
  // The bytes ff and fe never occur in UTF-8, so this HOME counts as unusable although it is set.
  EXPECT_EQ(resolve({{"HOME", "/home/\xff\xfe"}}), std::nullopt);
  // Even a configured download folder does not help when HOME is missing.
  EXPECT_EQ(resolve({{"XDG_DOWNLOAD_DIR", "/srv/dl"}}), std::nullopt);
}

TEST(XdgDownloadsDir, PicksTheFolderInOrder) {
  // A comment line comes first and the folder name is two three-byte characters, so the reader has
  // to skip the one and keep the other unchanged.
  const std::string user_dirs =
      "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/\xe4\xb8\x8b\xe8\xbd\xbd\"\n";
  // The order is XDG_DOWNLOAD_DIR from the environment, then the line in user-dirs.dirs, then
  // "Downloads" under HOME. The file is looked for in XDG_CONFIG_HOME, or in .config under HOME
  // when that is unset.
  EXPECT_EQ(resolve({{"HOME", "/home/u"}}), std::filesystem::path("/home/u/Downloads"));
  EXPECT_EQ(resolve({{"HOME", ""}}), std::filesystem::path("Downloads"));
  EXPECT_EQ(resolve({{"HOME", "/home/u"}}, {{"/home/u/.config/user-dirs.dirs", user_dirs}}),
            std::filesystem::path("/home/u/\xe4\xb8\x8b\xe8\xbd\xbd"));
  EXPECT_EQ(resolve({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "/cfg"}}, {{"/cfg/user-dirs.dirs", user_dirs}}),
            std::filesystem::path("/home/u/\xe4\xb8\x8b\xe8\xbd\xbd"));
  // A relative XDG_CONFIG_HOME is ignored, as the base-directory rules say.
  EXPECT_EQ(resolve({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", "cfg"}}, {{"cfg/user-dirs.dirs", user_dirs}}),
            std::filesystem::path("/home/u/Downloads"));
  EXPECT_EQ(
      resolve({{"HOME", "/home/u"}, {"XDG_DOWNLOAD_DIR", "/srv/dl"}}, {{"/home/u/.config/user-dirs.dirs", user_dirs}}),
      std::filesystem::path("/srv/dl"));
  // A relative value is passed over as if unset, and the search goes on to the next source.
  EXPECT_EQ(resolve({{"HOME", "/home/u"}, {"XDG_DOWNLOAD_DIR", "relative"}}),
            std::filesystem::path("/home/u/Downloads"));
}

// xdg-user-dirs writes XDG_DOWNLOAD_DIR="$HOME/" once the folder was removed: files would then land
// beside (and replace) the user's dot files.
TEST(XdgDownloadsDir, IsNeverTheHomeFolderItself) {
  struct Case {
    const char* home;
    std::optional<std::string> variable;   // XDG_DOWNLOAD_DIR in the environment
    std::optional<std::string> user_dirs;  // the user-dirs.dirs line
    // Paths compare by their text, so "/home/u/dl/" and "/home/u/dl" differ. A kept folder must
    // come back exactly as configured, with its slash.
    std::filesystem::path expected;
  };
  // The first rows are spellings of HOME that become equal once dots and slashes are resolved:
  // "$HOME/dl/.." is /home/u/dl/.., which is /home/u. Each falls back to "Downloads". The
  // comparison must cover whole path parts, since /home/user starts with the text /home/u but is
  // another folder.
  const Case cases[] = {
      {"/home/u", std::nullopt, "XDG_DOWNLOAD_DIR=\"$HOME/\"", "/home/u/Downloads"},
      {"/home/u", std::nullopt, "XDG_DOWNLOAD_DIR=\"$HOME\"", "/home/u/Downloads"},
      {"/home/u", std::nullopt, "XDG_DOWNLOAD_DIR=\"$HOME/.\"", "/home/u/Downloads"},
      {"/home/u", std::nullopt, "XDG_DOWNLOAD_DIR=\"$HOME//./\"", "/home/u/Downloads"},
      {"/home/u", std::nullopt, "XDG_DOWNLOAD_DIR=\"/home/u\"", "/home/u/Downloads"},
      {"/home/u", std::nullopt, "XDG_DOWNLOAD_DIR=\"$HOME/dl/..\"", "/home/u/Downloads"},
      {"/home/u/", std::nullopt, "XDG_DOWNLOAD_DIR=\"/home/u\"", "/home/u/Downloads"},
      {"/home/u", "/home/u/", std::nullopt, "/home/u/Downloads"},
      {"/home/u", "/home/./u", std::nullopt, "/home/u/Downloads"},
      // Folders near HOME are kept.
      {"/home/u", std::nullopt, "XDG_DOWNLOAD_DIR=\"$HOME/dl/\"", "/home/u/dl/"},
      {"/home/u", std::nullopt, "XDG_DOWNLOAD_DIR=\"/home\"", "/home"},
      {"/home/u", "/home/user", std::nullopt, "/home/user"},
  };
  for (const Case& c : cases) {
    Env env{{"HOME", c.home}};
    if (c.variable) env.emplace("XDG_DOWNLOAD_DIR", *c.variable);
    Files files;
    if (c.user_dirs)
      files.emplace((std::filesystem::path(c.home) / ".config/user-dirs.dirs").generic_string(), *c.user_dirs);
    EXPECT_EQ(resolve(env, files), c.expected)
        << c.home << " " << c.variable.value_or("-") << " " << c.user_dirs.value_or("-");
  }
}

#if !defined(_WIN32)
TEST(XdgDownloadsDir, IsNeverTheHomeFolderThroughALink) {
  testing::TempDir root;
  const std::filesystem::path home = root.path() / "home";
  std::filesystem::create_directories(home / "real-dl");
  std::filesystem::create_directory_symlink(home, root.path() / "link-to-home");
  std::filesystem::create_directory_symlink(home / "real-dl", home / "dl");
  // A relative link target counts from the folder that holds the link, so home/self is home again.
  std::filesystem::create_directory_symlink(".", home / "self");
  const std::string h = home.string();

  // The configured value is a link to HOME, or HOME is reached through a link.
  EXPECT_EQ(resolve({{"HOME", h}, {"XDG_DOWNLOAD_DIR", (root.path() / "link-to-home").string()}}), home / "Downloads");
  // The fallback is built on HOME as it was given, link and all, and not on the folder behind it.
  EXPECT_EQ(resolve({{"HOME", (root.path() / "link-to-home/").string()}, {"XDG_DOWNLOAD_DIR", h}}),
            root.path() / "link-to-home/" / "Downloads");
  // The folders are real, but this file exists only in the map.
  EXPECT_EQ(resolve({{"HOME", h}}, {{h + "/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/self/\""}}),
            home / "Downloads");
  // A link to a folder of its own is a download folder like any other.
  EXPECT_EQ(resolve({{"HOME", h}, {"XDG_DOWNLOAD_DIR", (home / "dl").string()}}), home / "dl");
}
#endif

TEST(ParseUserDirs, ReadsTheDownloadLine) {
  struct Case {
    std::string content;
    std::optional<std::string> expected;
  };
  // With "/h" as home, the last matching line wins, so "a" followed by "b" gives /h/b. Spaces
  // around the key and "=" are allowed, and \" inside the value becomes a plain quote. $HOME
  // counts only when a slash or the end follows, which rules out $HOMEWORK. HOME itself is a valid
  // answer here; turning it down is left to xdg_downloads_dir.
  const Case cases[] = {
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"", "/h/Downloads"},
      {"  XDG_DOWNLOAD_DIR = \"/data/My \\\"dl\\\"\"\n", "/data/My \"dl\""},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"", "/h/b"},
      {"XDG_DOWNLOAD_DIR=\"$HOME\"", "/h"},
      {"XDG_DOWNLOAD_DIR=\"relative/dl\"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"$HOMEWORK/dl\"", std::nullopt},
      {"XDG_DOWNLOAD_DIR=\"/unterminated", std::nullopt},
      {"# XDG_DOWNLOAD_DIR=\"/commented\"", std::nullopt},
      {"XDG_DOWNLOAD_DIRX=\"/other\"", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_user_dirs_download_dir(c.content, "/h"), c.expected) << c.content;
  }
}

// The profile folder comes in as UTF-16 and the result is UTF-8. It is an argument and not read
// from the system, so this test runs on every platform.
TEST(WindowsDownloadsDir, JoinsUserProfileWithDownloads) {
  EXPECT_EQ(windows_downloads_dir(std::nullopt), std::nullopt);
  EXPECT_EQ(windows_downloads_dir(u"C:\\Users\\Ann"), "C:\\Users\\Ann\\Downloads");
  // A backslash already at the end is not doubled.
  EXPECT_EQ(windows_downloads_dir(u"C:\\Users\\Ann\\"), "C:\\Users\\Ann\\Downloads");
  EXPECT_EQ(windows_downloads_dir(u""), "Downloads");  // relative to the working folder
  // No separator is added after a bare drive: "C:Downloads" is relative to the current folder of
  // that drive, while "C:\\Downloads" would be at its root.
  EXPECT_EQ(windows_downloads_dir(u"C:"), "C:Downloads");
  EXPECT_EQ(windows_downloads_dir(u"C:\\Users\\\u5f20\u4e09"), "C:\\Users\\\xe5\xbc\xa0\xe4\xb8\x89\\Downloads");
  // One character beyond the 16-bit range: a pair of surrogates in UTF-16 becomes a single
  // four-byte sequence in UTF-8.
  EXPECT_EQ(windows_downloads_dir(u"C:\\\U0001F600"), "C:\\\xf0\x9f\x98\x80\\Downloads");
  // Unpaired surrogates are not valid Unicode.
  EXPECT_EQ(windows_downloads_dir(std::u16string(u"C:\\x") + char16_t(0xD800)), std::nullopt);
  EXPECT_EQ(windows_downloads_dir(std::u16string(u"C:\\") + char16_t(0xDC00) + u"x"), std::nullopt);
}

}  // namespace
}  // namespace glyphery
