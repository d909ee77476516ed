#include "core/shell/host_services.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "queued_poster.h"
#include "store_test_support.h"

namespace glyphery {
namespace {

using namespace std::chrono_literals;
using testing::QueuedPoster;
using testing::TempFolder;

// The store file held by another program, or on a disk that does not answer: every read waits
// until the test lets the reads go.
class HeldReads : public testing::FaultyFileSystem {
 public:
  FileRead read(const std::filesystem::path& file) override {
    {
      std::unique_lock lock(mutex_);
      ++waiting_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
    }
    return FaultyFileSystem::read(file);
  }

  bool wait_for_a_read() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 30s, [this] { return waiting_ > 0; });
  }

  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int waiting_ = 0;
  bool released_ = false;
};

class NoClipboard : public ClipboardBackend {
 public:
  void write_text(const std::string&, Reply reply) override { reply(Outcome::failure("unavailable")); }
  void read_text(Reply reply) override { reply(Outcome::failure("unavailable")); }
};

// The host's settings as the window's start asks for them (the summon shortcut's grab), with the
// store file held: the window does not wait, and the grab is taken once the file was read.
TEST(HostServicesStart, TheWindowDoesNotWaitForTheStoreFileAndTheShortcutFollowsItsRead) {
  TempFolder folder;
  testing::write_bytes(folder / std::string(kStoreFileName), R"({"keepRunning":true,"summonShortcut":"Ctrl+Alt+K"})");
  auto files = std::make_shared<HeldReads>();
  auto poster = std::make_unique<QueuedPoster>();
  QueuedPoster& window_thread = *poster;
  HostServices services(std::move(poster), std::make_unique<NoClipboard>(),
                        HostServicesOptions{.data_folder = folder.path(), .stores = {.files = files}});
  std::vector<DesktopSettings> applied;
  services.attach_desktop({.apply = [&applied](const DesktopSettings& settings) {
    applied.push_back(settings);
    return true;
  }});

  auto first_window = std::async(std::launch::async, [&services] { return services.window_presence().settings(); });
  // Let go before anything waits for the reads at the end, whatever failed.
  struct ReleaseAtEnd {
    HeldReads& files;
    ~ReleaseAtEnd() { files.release(); }
  } release_at_end{*files};
  ASSERT_TRUE(files->wait_for_a_read());
  const bool answered = first_window.wait_for(30s) == std::future_status::ready;
  files->release();
  ASSERT_TRUE(answered) << "the window's start waited for the store file";
  // Nothing is known yet: the defaults, and with keepRunning off no shortcut is taken.
  EXPECT_FALSE(first_window.get().keep_running);
  EXPECT_TRUE(applied.empty());

  // Once read, the settings reach the window's thread and the shortcut is taken from them.
  ASSERT_TRUE(window_thread.run_one());
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_TRUE(applied[0].keep_running);
  EXPECT_EQ(applied[0].summon_shortcut, "Ctrl+Alt+K");
  EXPECT_TRUE(services.window_presence().settings().keep_running);
}

TEST(HostServicesStart, WithoutADataFolderTheDefaultsAreApplied) {
  auto poster = std::make_unique<QueuedPoster>();
  QueuedPoster& window_thread = *poster;
  HostServices services(std::move(poster), std::make_unique<NoClipboard>(),
                        HostServicesOptions{.data_folder = std::nullopt});
  std::optional<DesktopSettings> applied;
  services.attach_desktop({.apply = [&applied](const DesktopSettings& settings) {
    applied = settings;
    return false;
  }});
  ASSERT_TRUE(window_thread.run_one());
  ASSERT_TRUE(applied);
  EXPECT_FALSE(applied->keep_running);
  EXPECT_EQ(applied->summon_shortcut, kDefaultSummonShortcut);
}

}  // namespace
}  // namespace glyphery
