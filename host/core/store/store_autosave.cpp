/*
 * Runs delayed callbacks on one thread of its own, with one pending entry per id. arm and cancel
 * edit pending_ under mutex_, while run sleeps until the earliest due time, collects what has come
 * due and calls it with the mutex released. After stop, new arms are ignored and entries still
 * waiting are dropped without being called.
 */
#include "core/store/store_autosave.h"

#include <vector>

namespace glyphery {

namespace {

class SteadyTimerClock final : public TimerClock {
 public:
  Clock::time_point now() override { return Clock::now(); }
  void wait(std::condition_variable& changed, std::unique_lock<std::mutex>& lock,
            std::optional<Clock::time_point> due) override {
    if (due) {
      changed.wait_until(lock, *due);
    } else {
      changed.wait(lock);
    }
  }
};

}  // namespace

std::shared_ptr<TimerClock> steady_timer_clock() {
  static const auto clock = std::make_shared<SteadyTimerClock>();
  return clock;
}

AutosaveTimer::AutosaveTimer(Clock::duration delay, std::shared_ptr<TimerClock> clock)
    : delay_(delay), clock_(clock ? std::move(clock) : steady_timer_clock()), thread_([this] { run(); }) {}

AutosaveTimer::~AutosaveTimer() { stop(); }

void AutosaveTimer::arm(std::uint64_t id, std::function<void()> fire) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    // Arming a pending id again replaces its entry and restarts the delay: with a delay of 500 ms,
    // arms at 0 and 300 ms fire once, at 800 ms.
    pending_[id] = Pending{clock_->now() + delay_, std::move(fire)};
  }
  changed_.notify_all();
}

void AutosaveTimer::cancel(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  // No wake-up is needed: run finds nothing due at the old time and waits again.
  pending_.erase(id);
}

void AutosaveTimer::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    pending_.clear();
  }
  changed_.notify_all();
  // A callback may call stop on the timer's own thread, which cannot join itself.
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void AutosaveTimer::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (pending_.empty()) {
      clock_->wait(changed_, lock, std::nullopt);
      continue;
    }
    auto earliest = pending_.begin();
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
      if (it->second.due < earliest->second.due) earliest = it;
    }
    // A copy: the entry may be cancelled while we wait.
    const Clock::time_point next_due = earliest->second.due;
    const Clock::time_point now = clock_->now();
    if (now < next_due) {
      clock_->wait(changed_, lock, next_due);
      continue;  // something may have been armed, cancelled or stopped meanwhile
    }
    std::vector<std::function<void()>> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->second.due <= now) {
        due.push_back(std::move(it->second.fire));
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    // Callbacks may arm, cancel or stop the timer, and each of those locks mutex_.
    lock.unlock();
    for (auto& fire : due) fire();
    lock.lock();
  }
}

}  // namespace glyphery
