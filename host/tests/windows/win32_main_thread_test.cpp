// The Win32 main-thread poster: work posted from other threads runs on the posting window's thread,
// and once closed (the window is gone) queued and later work is dropped.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/backend.h"

namespace glyphery {
namespace {

// Dispatches this thread's messages until `done` holds or `limit` has passed.
template <typename Done>
bool pump_until(Done done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(5);
  }
  return true;
}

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
