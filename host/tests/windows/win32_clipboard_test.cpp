// The Win32 clipboard while another thread holds it open: the window's thread keeps handling its
// messages, and the operation completes once the clipboard is free, or fails with
// "clipboard_unavailable" when it stays taken.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "windows/message_pump.h"

namespace glyphery {
namespace {

using testing::pump_until;

// Another thread that opens the clipboard and keeps it open until told to let go.
class ClipboardHolder {
 public:
  // Returns once the thread has either opened the clipboard or given up, so callers must check
  // held() before relying on it.
  ClipboardHolder() {
    thread_ = std::thread([this] {
      // One deadline covers both opening and holding, so a test that never releases cannot keep
      // the clipboard for more than about 20 seconds.
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!OpenClipboard(nullptr)) {
        if (std::chrono::steady_clock::now() > end) {
          // Settled without held: the constructor stops waiting and held() stays false.
          settled_ = true;
          return;
        }
        Sleep(5);
      }
      // Set before settled_, which the constructor waits for. The other way round, held() could
      // still read false after a successful open.
      held_ = true;
      settled_ = true;
      while (!release_ && std::chrono::steady_clock::now() < end) Sleep(2);
      CloseClipboard();
    });
    while (!settled_) Sleep(2);
  }
  ~ClipboardHolder() {
    // Must come before the join, which would otherwise last until the thread's deadline.
    release();
    thread_.join();
  }
  // Stays true after release: it says that the clipboard was taken, not that it still is.
  bool held() const { return held_; }
  void release() { release_ = true; }

 private:
  std::thread thread_;
  std::atomic<bool> held_{false};
  std::atomic<bool> settled_{false};
  std::atomic<bool> release_{false};
};

struct Answer {
  bool ok = false;
  std::string value;
};

Answer answer_of(const Outcome& outcome) {
  // Strings are taken without JSON quotes, so error codes compare as plain text; other values are
  // dumped as JSON.
  return {outcome.ok, outcome.value.is_string() ? outcome.value.get<std::string>() : outcome.value.dump()};
}

TEST(Win32Clipboard, WriteWaitsForAHeldClipboardOffTheWindowThreadThenCompletes) {
  auto clipboard = platform::make_clipboard();
  const std::string text = "剪贴板 held then free 😀";
  std::optional<Answer> written;
  {
    ClipboardHolder holder;
    ASSERT_TRUE(holder.held());
    clipboard->write_text(text, [&](Outcome outcome) { written = answer_of(outcome); });
    // The call came back without waiting for the clipboard, and without an answer yet.
    EXPECT_FALSE(written.has_value()) << "answered while the clipboard was held: " << written->value;
  }  // let go
  // The answer arrives through this thread's messages, so it must pump, not just sleep.
  ASSERT_TRUE(pump_until([&] { return written.has_value(); }));
  EXPECT_TRUE(written->ok) << written->value;

  std::optional<Answer> read;
  clipboard->read_text([&](Outcome outcome) { read = answer_of(outcome); });
  ASSERT_TRUE(pump_until([&] { return read.has_value(); }));
  EXPECT_TRUE(read->ok) << read->value;
  EXPECT_EQ(read->value, text);
}

TEST(Win32Clipboard, ClipboardHeldThroughoutFailsEachOperationInOrderWhileTheThreadStaysResponsive) {
  auto clipboard = platform::make_clipboard();
  std::optional<Answer> seeded;
  // Puts text on the clipboard first, so the later read cannot fail merely for want of text.
  clipboard->write_text("there is text", [&](Outcome outcome) { seeded = answer_of(outcome); });
  ASSERT_TRUE(pump_until([&] { return seeded.has_value(); }));
  ASSERT_TRUE(seeded->ok) << seeded->value;

  auto poster = platform::make_main_thread_poster();
  std::vector<std::string> events;
  {
    ClipboardHolder holder;
    ASSERT_TRUE(holder.held());
    clipboard->write_text("never written",
                          [&](Outcome outcome) { events.push_back("write " + answer_of(outcome).value); });
    clipboard->read_text([&](Outcome outcome) {
      const Answer answer = answer_of(outcome);
      events.push_back(std::string(answer.ok ? "read ok " : "read ") + answer.value);
    });
    // Comes first in the expected order, which proves that neither call above answered before
    // returning.
    events.push_back("returned");
    // Has to run before both failures, showing that this thread handles messages while the
    // operations wait.
    poster->post([&] { events.push_back("other work"); });
    // Pumps inside the holder's scope; leaving it earlier would free the clipboard and let the
    // operations succeed.
    ASSERT_TRUE(pump_until([&] { return events.size() == 4; })) << "events: " << events.size();
  }
  EXPECT_EQ(events, (std::vector<std::string>{"returned", "other work", "write clipboard_unavailable",
                                              "read clipboard_unavailable"}));
}

}  // namespace
}  // namespace glyphery
