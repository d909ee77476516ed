// A timer clock that moves only when the test moves it, for countdowns that must show both
// "not yet" and "now" without depending on how fast the machine is.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

#include "core/store/store_autosave.h"

namespace glyphery::testing {

class ManualClock final : public TimerClock {
 public:
  Clock::time_point now() override {
    std::lock_guard lock(mutex_);
    return now_;
  }

  // A move of this clock notifies nobody, so the waiting thread looks at the time again every
  // millisecond; each wait is counted, for settle().
  void wait(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
            std::optional<Clock::time_point>) override {
    {
      std::lock_guard own(mutex_);
      ++waits_;
    }
    waited_.notify_all();
    changed.wait_for(lock, std::chrono::milliseconds(1));
  }

  void advance(Clock::duration by) {
    std::lock_guard lock(mutex_);
    now_ += by;
  }

  // Waits until the timer thread has gone back to waiting twice since this call: the second
  // time after a look at the clock that came after every advance() before it, so whatever was due
  // by then has fired. False if the thread does not wait in time (it has ended, or hangs).
  bool settle(std::chrono::steady_clock::duration limit = std::chrono::seconds(30)) {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = waits_ + 2;
    return waited_.wait_for(lock, limit, [&] { return waits_ >= target; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable waited_;
  Clock::time_point now_{};  // starts at the clock's epoch: only differences matter
  std::uint64_t waits_ = 0;
};

}  // namespace glyphery::testing
