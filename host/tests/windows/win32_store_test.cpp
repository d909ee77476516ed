// The store against another Windows process: one that holds the store file without sharing it
// (a virus scanner, a backup tool) and another copy of the program saving under the lock file.
// The other process is store_file_holder.exe, built beside this test.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>

#include "core/os/os_environment.h"
#include "core/store/store.h"
#include "store_test_support.h"

namespace glyphery {
namespace {

using namespace std::chrono_literals;
using testing::read_bytes;
using testing::TempFolder;
using testing::write_bytes;

// store_file_holder.exe running in `mode` on `file` until `release`.
class Holder {
 public:
  // Starts the holder and returns once the ready file appears, the process ends early or about 60
  // seconds pass (6000 waits of 10 ms). Tests check holding() afterwards, since the constructor
  // reports no failure itself.
  Holder(const std::wstring& mode, const std::filesystem::path& file, const TempFolder& signals)
      : ready_(signals.path() / "ready"), stop_(signals.path() / "stop") {
    const auto exe = os::executable_path()->parent_path() / "store_file_holder.exe";
    // Paths are quoted because they may contain spaces. CreateProcessW may modify the command
    // line, so it gets the buffer of a non-const string.
    std::wstring command = L"\"" + exe.wstring() + L"\" " + mode + L" \"" + file.wstring() + L"\" \"" +
                           ready_.wstring() + L"\" \"" + stop_.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started_ =
        CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_);
    if (!started_) return;
    for (int i = 0; i < 6000 && !std::filesystem::exists(ready_); ++i) {
      if (WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0) break;
      Sleep(10);
    }
  }
  ~Holder() {
    if (started_) release();
  }

  bool holding() const { return started_ && std::filesystem::exists(ready_); }

  // Lets go; the holder's exit status.
  DWORD release() {
    if (!started_) return 99;
    // Cleared first, so that the destructor does not release again and close the same handles
    // twice after a test has called this.
    started_ = false;
    write_bytes(stop_, "");
    WaitForSingleObject(process_.hProcess, 60000);
    // Stays 99 if no status can be read, which a test expecting 0 then reports.
    DWORD status = 99;
    GetExitCodeProcess(process_.hProcess, &status);
    CloseHandle(process_.hProcess);
    CloseHandle(process_.hThread);
    return status;
  }

 private:
  std::filesystem::path ready_, stop_;
  PROCESS_INFORMATION process_{};
  bool started_ = false;
};

TEST(Win32Store, AFileHeldWithoutSharingIsLeftAloneForTheRun) {
  // The signal files get a folder of their own, because folder.names() below must list the store
  // file alone.
  TempFolder folder, signals;
  const auto file = folder / "glyphery-store.json";
  const std::string text = "{\n  \"favorites\": [\n    \"1F600\"\n  ]\n}";
  // Written before the holder starts: once it has the file open without sharing, this process
  // cannot open it.
  write_bytes(file, text);
  Holder holder(L"share-none", file, signals);
  ASSERT_TRUE(holder.holding());

  Store store(file, real_file_system());
  EXPECT_EQ(store.length(), 0u);
  EXPECT_FALSE(store.writable());
  store.set("favorites", StoreValue::array({"1F44B"}));
  EXPECT_EQ(store.save(), std::optional<std::string>(kStoreUnwritable));
  EXPECT_EQ(holder.release(), 0u);
  // The store never read the favourites in the file, so a save now would lose them; the refusal
  // therefore outlasts the hold.
  EXPECT_EQ(store.save(), std::optional<std::string>(kStoreUnwritable)) << "not for the rest of the run";

  EXPECT_EQ(read_bytes(file), text);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"glyphery-store.json"}) << "nothing kept aside";
}

TEST(Win32Store, ASaveWaitsForAnotherProcessHoldingTheLockThenMerges) {
  TempFolder folder, signals;
  const auto file = folder / "glyphery-store.json";
  Holder holder(L"lock", file, signals);
  ASSERT_TRUE(holder.holding());

  auto fs = std::make_shared<testing::FaultyFileSystem>();
  Store store(file, fs, {}, StoreOptions{60s, {}});
  store.set("mine", 1);
  // Starts as an error, so that only a finished save can turn it into success.
  FileError result = std::string("not finished");
  // On a thread of its own, since save() blocks until the lock is free and this thread has to
  // release it.
  std::thread saving([&] { result = store.save(); });
  // The save asks for the lock before it writes anything; one that does not write first.
  ASSERT_TRUE(testing::wait_until([&] { return fs->lock_calls > 0 || fs->renames > 0; }));
  EXPECT_FALSE(std::filesystem::exists(file)) << "saved without taking the lock";
  // Set before the release, because the save may get the lock the moment the holder lets go, and
  // that grant must not count as one made while held.
  fs->holder_gone = true;
  EXPECT_EQ(holder.release(), 0u);
  saving.join();
  ASSERT_EQ(result, std::nullopt);
  EXPECT_EQ(fs->granted_while_held, 0) << "the lock was granted while the other process held it";
  EXPECT_EQ(fs->lock_refusals, 0);
  // The store began with no file, so "other" comes from the holder. The save has to read the file
  // again under the lock and add "mine" to it.
  EXPECT_EQ(read_bytes(file), "{\n  \"other\": true,\n  \"mine\": 1\n}");
}

TEST(Win32Store, ASaveGivesUpWhenTheLockIsHeldTooLong) {
  TempFolder folder, signals;
  const auto file = folder / "glyphery-store.json";
  Holder holder(L"lock", file, signals);
  ASSERT_TRUE(holder.holding());
  Store store(file, real_file_system(), {}, StoreOptions{300ms, {}});
  store.set("mine", 1);
  EXPECT_EQ(store.save(), std::optional<std::string>(kStoreLocked));
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_EQ(holder.release(), 0u);
  // Unlike kStoreUnwritable, kStoreLocked is temporary: "mine" is still in memory, and the same
  // store saves it once the lock is free.
  ASSERT_EQ(store.save(), std::nullopt);
  EXPECT_EQ(read_bytes(file), "{\n  \"other\": true,\n  \"mine\": 1\n}");
}

}  // namespace
}  // namespace glyphery
