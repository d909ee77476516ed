// Delayed saves: each store's countdown restarts at every change and fires once it runs out.
// One thread waits for the earliest deadline; the fired action must be quick (it only hands
// the save to the store's queue on the task runtime).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace glyphery {

// The time the countdowns run on: the machine's steady clock, or in tests one moved by hand.
class TimerClock {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~TimerClock() = default;
  virtual Clock::time_point now() = 0;
  // Waits on `changed` (locked by `lock`) until a notify or `due` by this clock, for ever
  // without one; may return earlier, the caller looks again.
  virtual void wait(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
                    std::optional<Clock::time_point> due) = 0;
};

std::shared_ptr<TimerClock> steady_timer_clock();

class AutosaveTimer {
 public:
  using Clock = std::chrono::steady_clock;

  explicit AutosaveTimer(Clock::duration delay, std::shared_ptr<TimerClock> clock = nullptr);
  ~AutosaveTimer();  // drops every pending countdown
  AutosaveTimer(const AutosaveTimer&) = delete;
  AutosaveTimer& operator=(const AutosaveTimer&) = delete;

  // Starts `id`'s countdown anew; `fire` runs on the timer thread when it runs out.
  void arm(std::uint64_t id, std::function<void()> fire);
  void cancel(std::uint64_t id);
  // Drops every pending countdown and ends the thread; arming afterwards does nothing.
  void stop();

 private:
  struct Pending {
    Clock::time_point due;
    std::function<void()> fire;
  };

  void run();

  const Clock::duration delay_;
  const std::shared_ptr<TimerClock> clock_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::uint64_t, Pending> pending_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace glyphery
