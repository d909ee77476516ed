#include "core/store/store_autosave.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "manual_clock.h"

namespace glyphery {
namespace {

using namespace std::chrono_literals;
using testing::ManualClock;

TEST(AutosaveTimer, FiresEachCountdownWhenItRunsOutAndOnlyWhatIsStillArmed) {
  auto clock = std::make_shared<ManualClock>();
  AutosaveTimer timer(80ms, clock);
  std::atomic<int> first{0}, second{0}, third{0};
  timer.arm(1, [&] { ++first; });
  timer.arm(2, [&] { ++second; });
  clock->advance(30ms);
  timer.arm(3, [&] { ++third; });  // due 30 ms after the others
  timer.cancel(1);

  clock->advance(49ms);
  ASSERT_TRUE(clock->settle());
  EXPECT_EQ(second, 0) << "fired before its delay ran out";

  clock->advance(1ms);
  ASSERT_TRUE(clock->settle());
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, 0) << "a cancelled countdown fired";  // it was due with the second, so it would have fired by now
  EXPECT_EQ(third, 0);

  clock->advance(30ms);
  ASSERT_TRUE(clock->settle());
  EXPECT_EQ(third, 1);
  EXPECT_EQ(second, 1) << "a countdown fires once";
}

TEST(AutosaveTimer, StopDropsPendingCountdownsAndLaterArms) {
  auto clock = std::make_shared<ManualClock>();
  std::atomic<int> fired{0};
  {
    AutosaveTimer timer(50ms, clock);
    timer.arm(1, [&] { ++fired; });
    timer.stop();  // the timer thread has ended when this returns: nothing can fire after it
    timer.arm(2, [&] { ++fired; });
    clock->advance(1h);
    // A live timer thread would look at the clock again within a millisecond or so.
    EXPECT_FALSE(clock->settle(200ms)) << "the timer thread still runs after stop()";
  }
  EXPECT_EQ(fired, 0);
}

}  // namespace
}  // namespace glyphery
