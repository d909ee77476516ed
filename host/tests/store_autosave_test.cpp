#include "core/store/store_autosave.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace glyphery {
namespace {

using namespace std::chrono_literals;

TEST(AutosaveTimer, FiresOnlyWhatIsStillArmed) {
  AutosaveTimer timer(80ms);
  std::atomic<int> first{0}, second{0};
  timer.arm(1, [&] { ++first; });
  timer.arm(2, [&] { ++second; });
  timer.cancel(1);  // while the thread waits for it
  std::this_thread::sleep_for(400ms);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST(AutosaveTimer, StopDropsPendingCountdownsAndLaterArms) {
  std::atomic<int> fired{0};
  {
    AutosaveTimer timer(50ms);
    timer.arm(1, [&] { ++fired; });
    timer.stop();
    timer.arm(2, [&] { ++fired; });
    std::this_thread::sleep_for(200ms);
  }
  EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace glyphery
