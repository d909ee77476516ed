// The download command as Windows runs it: libcurl over Schannel fetching from a local HTTPS
// server (https_test_server.py, started beside Wine by CTest), the Downloads folder found from
// USERPROFILE, and the file written through the Win32 file calls, replacing one of the same name.
#include "core/downloads/download.h"
#include "core/downloads/download_save.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/utf8_path.h"
#include "missing_precondition.h"
#include "temp_dir.h"

namespace glyphery {
namespace {

using testing::TempDir;

std::string read_all(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(utf8_of(entry.path().filename()));
  std::sort(names.begin(), names.end());
  return names;
}

// Sets USERPROFILE for the life of the object (unset with nullopt), as the process sees it.
class ProfileVariable {
 public:
  explicit ProfileVariable(const std::optional<std::filesystem::path>& value) {
    DWORD size = GetEnvironmentVariableW(L"USERPROFILE", nullptr, 0);
    if (size != 0) {
      std::wstring old(size, L'\0');
      old.resize(GetEnvironmentVariableW(L"USERPROFILE", old.data(), size));
      saved_ = old;
    }
    SetEnvironmentVariableW(L"USERPROFILE", value ? value->wstring().c_str() : nullptr);
  }
  ~ProfileVariable() { SetEnvironmentVariableW(L"USERPROFILE", saved_ ? saved_->c_str() : nullptr); }
  ProfileVariable(const ProfileVariable&) = delete;
  ProfileVariable& operator=(const ProfileVariable&) = delete;

 private:
  std::optional<std::wstring> saved_;
};

TEST(Win32DownloadSave, ReplacesAFileOfTheSameNameAndLeavesNoTemporaryFile) {
  TempDir temp;
  const auto folder = temp.path() / path_from_utf8("下载");
  std::filesystem::create_directory(folder);
  const auto target = folder / path_from_utf8("emoji-1f600-动态.gif");

  ASSERT_EQ(write_file_replacing(target, "first"), std::nullopt);
  EXPECT_EQ(read_all(target), "first");
  ASSERT_EQ(write_file_replacing(target, std::string(100000, 'x')), std::nullopt);
  EXPECT_EQ(read_all(target), std::string(100000, 'x'));
  EXPECT_EQ(names_in(folder), std::vector<std::string>{"emoji-1f600-动态.gif"});
}

TEST(Win32DownloadSave, AFailedWriteSaysWhyAndLeavesNothing) {
  TempDir temp;
  // The folder's place is taken by a file.
  std::ofstream(temp.path() / "Downloads") << "a file";
  auto failed = write_file_replacing(temp.path() / "Downloads" / "a.gif", "bytes");
  ASSERT_TRUE(failed.has_value());
  EXPECT_FALSE(failed->empty());

  // The target is a folder: the temporary file is written, then cannot take the folder's name.
  std::filesystem::create_directory(temp.path() / "taken.gif");
  failed = write_file_replacing(temp.path() / "taken.gif", "bytes");
  ASSERT_TRUE(failed.has_value());
  EXPECT_FALSE(failed->empty());
  EXPECT_EQ(names_in(temp.path()), (std::vector<std::string>{"Downloads", "taken.gif"})) << "a temporary file was left";
  EXPECT_TRUE(std::filesystem::is_empty(temp.path() / "taken.gif"));
}

// The server's folder, given by CTest (https_test_server.py start <folder>) as a Windows path.
class Win32Download : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* folder = std::getenv("GLYPHERY_TEST_HTTPS_SERVER");
    if (folder == nullptr || *folder == '\0') {
      GLYPHERY_SKIP_OR_FAIL_UNDER_CI(
          "no local HTTPS server: run this through CTest, whose fixture starts it and sets "
          "GLYPHERY_TEST_HTTPS_SERVER");
    }
    const std::filesystem::path server = path_from_utf8(folder);
    const std::string port = read_all(server / "port");
    ASSERT_FALSE(port.empty()) << "no port file in " << folder;
    origin_ = "https://127.0.0.1:" + port;
    settings_ = default_download_settings();
    settings_.allowed_hosts = {"127.0.0.1"};
    settings_.ca_file = utf8_of(server / "ca.pem");
  }

  Outcome download(const std::string& path, const std::string& name) {
    return download_https_file(origin_ + path, name, settings_);
  }

  TempDir profile_;
  std::filesystem::path downloads_ = profile_.path() / "Downloads";
  std::string origin_;
  DownloadSettings settings_;
};

TEST_F(Win32Download, SavesIntoTheProfilesDownloadsFolderReplacingAFileOfTheSameName) {
  ProfileVariable profile(profile_.path());
  const Outcome saved = download("/gif", "emoji-1f600-dynamic.gif");
  ASSERT_TRUE(saved.ok) << saved.value;
  const auto file = downloads_ / "emoji-1f600-dynamic.gif";
  EXPECT_EQ(path_from_utf8(saved.value.get<std::string>()), file);
  EXPECT_EQ(read_all(file), "GIF89a-windows");

  const Outcome again = download("/other", "emoji-1f600-dynamic.gif");
  ASSERT_TRUE(again.ok) << again.value;
  EXPECT_EQ(read_all(file), "GIF89a-second");
  EXPECT_EQ(names_in(downloads_), std::vector<std::string>{"emoji-1f600-dynamic.gif"});
}

TEST_F(Win32Download, FailuresHaveTheirTextsAndSaveNothing) {
  ProfileVariable profile(profile_.path());
  EXPECT_EQ(download("/missing", "missing.gif").value, "http_404");
  EXPECT_EQ(download("/huge", "huge.gif").value, "response_too_large");
  // Another host, or plain http, is refused before any traffic.
  EXPECT_EQ(download_https_file("https://elsewhere.example/a.gif", "a.gif", settings_).value, "unsupported_url");
  EXPECT_FALSE(std::filesystem::exists(downloads_));

  // Not checked here: a certificate no trusted CA signed. Without a CA file libcurl leaves that
  // check to Schannel, which under Wine accepts any certificate.

  ProfileVariable unset(std::nullopt);
  EXPECT_EQ(download("/gif", "a.gif").value, "downloads_dir_unavailable");
}

}  // namespace
}  // namespace glyphery
