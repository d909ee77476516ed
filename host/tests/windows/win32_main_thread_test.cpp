// The Win32 main-thread poster: work posted from other threads runs on the posting window's thread,
// once closed (the window is gone) queued and later work is dropped, a burst of posts costs one
// message, and the poster's window is destroyed on its own thread wherever the poster is dropped.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/backend.h"
#include "windows/message_pump.h"

namespace glyphery {
namespace {

using testing::pump_until;

TEST(Win32MainThreadPoster, WorkPostedFromWorkersRunsOnTheWindowThreadInOrder) {
  auto poster = platform::make_main_thread_poster();
  const DWORD main_thread = GetCurrentThreadId();
  std::vector<int> order;
  std::atomic<int> off_thread{0};
  std::thread worker([&] {
    for (int i = 0; i < 50; ++i) {
      poster->post([&, i] {
        if (GetCurrentThreadId() != main_thread) ++off_thread;
        order.push_back(i);
      });
    }
  });
  worker.join();
  ASSERT_TRUE(pump_until([&] { return order.size() == 50; })) << "ran " << order.size();
  EXPECT_EQ(off_thread.load(), 0);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
}

// Messages this thread's queue holds are dispatched until `done` holds; yields how many there were.
template <typename Done>
int dispatch_counting(Done done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  int messages = 0;
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < end) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ++messages;
      DispatchMessageW(&message);
    }
    Sleep(5);
  }
  return messages;
}

// Windows refuses posts past 10,000 messages in one thread's queue: a reply burst must not count.
TEST(Win32MainThreadPoster, BurstFromWorkersIsOneWakeUpAndRunsEveryTaskOnceInOrder) {
  auto poster = platform::make_main_thread_poster();
  constexpr int kWorkers = 2;
  constexpr int kEach = 10'000;
  std::vector<std::vector<int>> ran(kWorkers);
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      for (int i = 0; i < kEach; ++i) poster->post([&, w, i] { ran[w].push_back(i); });
    });
  }
  for (auto& worker : workers) worker.join();
  const int messages = dispatch_counting([&] { return ran[0].size() + ran[1].size() == kWorkers * kEach; });
  EXPECT_LE(messages, 10) << "messages in the queue for " << kWorkers * kEach << " posts";
  for (int w = 0; w < kWorkers; ++w) {
    ASSERT_EQ(ran[w].size(), static_cast<size_t>(kEach)) << "worker " << w;
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(ran[w][i], i) << "worker " << w;
  }
}

// Work posted while a batch runs gets its own wake-up and runs after it.
TEST(Win32MainThreadPoster, WorkPostedByRunningWorkRunsNext) {
  auto poster = platform::make_main_thread_poster();
  std::vector<int> order;
  poster->post([&] {
    order.push_back(1);
    poster->post([&] { order.push_back(3); });
  });
  poster->post([&] { order.push_back(2); });
  ASSERT_TRUE(pump_until([&] { return order.size() == 3; })) << "ran " << order.size();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

int poster_windows() {
  int count = 0;
  for (HWND window = nullptr; (window = FindWindowExW(HWND_MESSAGE, window, L"GlypheryMainThreadPoster", nullptr));) {
    ++count;
  }
  return count;
}

// Reply functions hold the poster on worker threads, where its last reference may drop; only the
// window's own thread can destroy its window.
TEST(Win32MainThreadPoster, LastReferenceDroppedOnAWorkerDestroysTheWindowOnItsThread) {
  const int before = poster_windows();
  std::shared_ptr<MainThreadPoster> poster = platform::make_main_thread_poster();
  ASSERT_EQ(poster_windows(), before + 1);
  const DWORD main_thread = GetCurrentThreadId();
  std::atomic<int> ran{0};
  std::atomic<int> off_thread{0};
  std::thread worker([&ran, &off_thread, main_thread, held = std::move(poster)]() mutable {
    for (int i = 0; i < 3; ++i) {
      held->post([&ran, &off_thread, main_thread] {
        if (GetCurrentThreadId() != main_thread) ++off_thread;
        ++ran;
      });
    }
    held.reset();  // the last reference
  });
  worker.join();
  EXPECT_TRUE(pump_until([&] { return poster_windows() == before; })) << "the poster's window is still there";
  // Queued before the drop, so handled before the window went; and never on the worker.
  EXPECT_EQ(ran.load(), 3);
  EXPECT_EQ(off_thread.load(), 0);
}

TEST(Win32MainThreadPoster, CloseDropsQueuedAndLaterWork) {
  auto poster = platform::make_main_thread_poster();
  std::atomic<int> ran{0};
  poster->post([&] { ++ran; });  // queued, its wake-up not yet dispatched
  poster->close();
  std::thread([&] { poster->post([&] { ++ran; }); }).join();

  // Posted messages are dispatched in order: once a later poster's work has run, the closed
  // poster's wake-ups have been handled too.
  auto next = platform::make_main_thread_poster();
  bool ran_next = false;
  next->post([&] { ran_next = true; });
  ASSERT_TRUE(pump_until([&] { return ran_next; }));
  EXPECT_EQ(ran.load(), 0);
}

TEST(Win32MainThreadPoster, DroppedWorkMayPostAgainWithoutDeadlock) {
  auto poster = platform::make_main_thread_poster();
  struct PostsWhenDropped {
    MainThreadPoster* poster;
    ~PostsWhenDropped() {
      if (poster) poster->post([] {});
    }
  };
  auto holder = std::make_shared<PostsWhenDropped>(PostsWhenDropped{poster.get()});
  poster->post([holder] {});
  holder.reset();
  poster->close();  // the dropped function's destructor posts; close must not hold its lock then
  SUCCEED();
}

}  // namespace
}  // namespace glyphery
