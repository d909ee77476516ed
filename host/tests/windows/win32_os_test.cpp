// The Win32 side of the platform interfaces, as the core uses them: exclusive creation, replacing
// an existing file, UTF-16 environment values and folders with non-ASCII names.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <sstream>

#include "core/downloads/download_save.h"
#include "core/downloads/downloads_dir.h"
#include "core/os/os_environment.h"
#include "core/os/os_files.h"
#include "core/os/os_process.h"
#include "core/store/data_paths.h"
#include "core/store/store_files.h"
#include "core/utf8_path.h"
#include "temp_dir.h"

namespace glyphery {
namespace {

// Binary mode keeps line endings as they are on disk. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Sets an environment variable for one test and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const wchar_t* name, const wchar_t* value) : name_(name) {
    // Windows limits a value to 32,767 characters, so with the terminating null it fits this
    // buffer.
    wchar_t buffer[32768];
    const DWORD length = GetEnvironmentVariableW(name, buffer, 32768);
    // On success the length leaves out the terminating null, so it is the exact size of the old
    // value.
    if (length > 0) old_ = std::wstring(buffer, length);
    SetEnvironmentVariableW(name, value);
  }
  // A null value deletes the variable, which is how one that was not set before is restored.
  ~ScopedVariable() { SetEnvironmentVariableW(name_, old_ ? old_->c_str() : nullptr); }

 private:
  // Not copied: the name has to outlive this object, as the string literals in the tests do.
  const wchar_t* name_;
  std::optional<std::wstring> old_;
};

const std::string kZhang = "\xe5\xbc\xa0";  // 张, not in code page 1252

TEST(Win32Files, ExclusiveCreateRefusesAnExistingFile) {
  testing::TempDir dir;
  const auto file = dir.path() / "a.gif";
  os::CreatedFile first = os::create_new_file(file);
  ASSERT_GE(first.handle, 0) << first.error;
  EXPECT_EQ(os::write_all(first.handle, "one"), std::nullopt);
  // Closed before the second attempt, so that the refusal comes from the file's existence and not
  // from a handle still open on it.
  EXPECT_EQ(os::close_file(first.handle), std::nullopt);

  os::CreatedFile second = os::create_new_file(file);
  EXPECT_LT(second.handle, 0);
  EXPECT_TRUE(second.already_exists) << second.error;
  EXPECT_EQ(contents(file), "one") << "the existing file is untouched";
}

TEST(Win32Files, ReplaceTakesThePlaceOfAnExistingFile) {
  testing::TempDir dir;
  const auto target = dir.path() / "glyphery-store.json";
  auto fs = real_file_system();
  ASSERT_EQ(replace_file_atomically(*fs, target, "{\"a\": 1}"), std::nullopt);
  ASSERT_EQ(replace_file_atomically(*fs, target, "{\"a\": 2}"), std::nullopt) << "the second save meets the file";
  EXPECT_EQ(contents(target), "{\"a\": 2}");
  std::filesystem::path old_copy;
  // With the fourth argument the replaced content is kept: old_copy receives the path of a file
  // holding the 2 that the target had until now.
  ASSERT_EQ(replace_file_atomically(*fs, target, "{\"a\": 3}", &old_copy), std::nullopt);
  EXPECT_EQ(contents(target), "{\"a\": 3}");
  EXPECT_EQ(contents(old_copy), "{\"a\": 2}");
  // The two are the target and the old copy, so a temporary file left by one of the three saves
  // would raise the count.
  EXPECT_EQ(os::list_regular_files(dir.path()).size(), 2u) << "no temporary file left";

  // A download over an existing file of the same name.
  const auto gif = dir.path() / "emoji-1f600-android.gif";
  ASSERT_EQ(write_file_replacing(gif, "old"), std::nullopt);
  ASSERT_EQ(write_file_replacing(gif, "new"), std::nullopt);
  EXPECT_EQ(contents(gif), "new");
}

TEST(Win32Files, ReadAndListTellFilesFromFolders) {
  testing::TempDir dir;
  std::filesystem::create_directory(dir.path() / "folder");
  EXPECT_EQ(os::read_whole_file(dir.path() / "missing").status, os::WholeFile::Status::missing);
  // Windows has a separate error for a missing parent folder (path not found, not file not found);
  // both have to come out as missing.
  EXPECT_EQ(os::read_whole_file(dir.path() / "no" / "such").status, os::WholeFile::Status::missing);
  // Something is there but cannot be read as a file, so it must not pass for missing.
  EXPECT_EQ(os::read_whole_file(dir.path() / "folder").status, os::WholeFile::Status::failed);
  std::filesystem::path temp;
  os::CreatedFile created = os::create_temp_file(dir.path(), ".x.tmp-", temp);
  ASSERT_GE(created.handle, 0) << created.error;
  os::close_file(created.handle);
  const auto names = os::list_regular_files(dir.path());
  ASSERT_EQ(names.size(), 1u);
  // The prefix has 7 characters and the generated part 6, so the name is 13 long.
  EXPECT_EQ(names[0].size(), std::string(".x.tmp-").size() + 6);
  EXPECT_TRUE(os::entry_exists(temp));
  // Folders count as entries here, although the listing above leaves them out.
  EXPECT_TRUE(os::entry_exists(dir.path() / "folder"));
  EXPECT_FALSE(os::entry_exists(dir.path() / "missing"));
}

TEST(Win32Paths, DownloadsFollowUserProfileWithANonAsciiName) {
  {
    ScopedVariable profile(L"USERPROFILE", L"C:\\Users\\\u5f20");
    EXPECT_EQ(os::environment_variable("USERPROFILE"), "C:\\Users\\" + kZhang);
    EXPECT_EQ(current_downloads_dir(), std::filesystem::path(L"C:\\Users\\\u5f20\\Downloads"));
  }
  {
    ScopedVariable profile(L"USERPROFILE", nullptr);
    // Without a profile there is no folder to report, and no fallback is made up.
    EXPECT_EQ(current_downloads_dir(), std::nullopt);
  }
  {
    // 0xD800 is the first half of a surrogate pair with no second half after it, so it has no
    // UTF-8 form. Both functions report no value instead of putting in a replacement character.
    const wchar_t unpaired[] = {L'C', L':', L'\\', static_cast<wchar_t>(0xD800), 0};
    ScopedVariable profile(L"USERPROFILE", unpaired);
    EXPECT_EQ(current_downloads_dir(), std::nullopt) << "not valid Unicode";
    EXPECT_EQ(os::environment_variable("USERPROFILE"), std::nullopt);
  }
  {
    ScopedVariable profile(L"USERPROFILE", L"");
    // Set but empty differs from unset: "Downloads" joined to an empty path is the relative path
    // "Downloads".
    EXPECT_EQ(current_downloads_dir(), std::filesystem::path(L"Downloads"));
  }
}

TEST(Win32Paths, ADownloadLandsInANonAsciiFolderAndIsReportedAsUtf8) {
  testing::TempDir dir;
  const auto folder = dir.path() / path_from_utf8(kZhang) / "Downloads";
  std::filesystem::create_directories(folder);
  const auto target = folder / "emoji-1f600-android.gif";
  ASSERT_EQ(write_file_replacing(target, "GIF89a"), std::nullopt);
  // The expected path is built from UTF-16 text alone, so a wrong conversion in path_from_utf8
  // cannot cancel itself out.
  EXPECT_TRUE(std::filesystem::exists(
      std::filesystem::path(dir.path().wstring() + L"\\\u5f20\\Downloads\\emoji-1f600-android.gif")));
  EXPECT_NE(utf8_of(target).find(kZhang + "\\Downloads"), std::string::npos) << utf8_of(target);
}

TEST(Win32Paths, TheStoreLivesInRoamingAppData) {
  const auto known = os::roaming_app_data_folder();
  ASSERT_TRUE(known.has_value());
  // The empty last component gives the path a trailing separator. Paths compare element by
  // element, so program_data_folder() has to end in one too.
  EXPECT_EQ(program_data_folder(), *known / "com.quorvel.glyphery" / "");

  // A roaming folder under a non-ASCII user name keeps its name through the store's own path.
  testing::TempDir dir;
  const auto store_folder = dir.path() / path_from_utf8(kZhang) / "com.quorvel.glyphery";
  auto fs = real_file_system();
  // Neither folder below the temporary one exists yet, so the save has to create both levels
  // before it writes.
  ASSERT_EQ(replace_file_atomically(*fs, store_folder / "glyphery-store.json", "{}"), std::nullopt);
  EXPECT_EQ(
      contents(std::filesystem::path(dir.path().wstring() + L"\\\u5f20\\com.quorvel.glyphery\\glyphery-store.json")),
      "{}");
}

TEST(Win32Process, RunsACommandLineAndReportsItsExitStatus) {
  // /d skips AutoRun commands from the registry and /c ends cmd.exe after the command. A 3 shows
  // that the status itself comes back, not just success or failure.
  os::ProcessEnd ended = os::run_command_line_and_wait("cmd.exe /d /c exit 3");
  EXPECT_TRUE(ended.started) << ended.error;
  EXPECT_EQ(ended.exit_status, 3);
  ended = os::run_command_line_and_wait("cmd.exe /d /c exit 0");
  EXPECT_EQ(ended.exit_status, 0);
}

TEST(Win32Environment, ExecutablePathNamesThisTest) {
  const auto path = os::executable_path();
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->filename(), std::filesystem::path(L"win32_os_test.exe"));
}

}  // namespace
}  // namespace glyphery
