#include "core/store/store_autosave.h"

#include <vector>

namespace glyphery {

AutosaveTimer::AutosaveTimer(Clock::duration delay) : delay_(delay), thread_([this] { run(); }) {}

AutosaveTimer::~AutosaveTimer() { stop(); }

void AutosaveTimer::arm(std::uint64_t id, std::function<void()> fire) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    pending_[id] = Pending{Clock::now() + delay_, std::move(fire)};
  }
  changed_.notify_all();
}

void AutosaveTimer::cancel(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  pending_.erase(id);
}

void AutosaveTimer::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    pending_.clear();
  }
  changed_.notify_all();
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void AutosaveTimer::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (pending_.empty()) {
      changed_.wait(lock);
      continue;
    }
    auto earliest = pending_.begin();
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
      if (it->second.due < earliest->second.due) earliest = it;
    }
    // A copy: the entry may be cancelled while we wait.
    const Clock::time_point next_due = earliest->second.due;
    if (Clock::now() < next_due) {
      changed_.wait_until(lock, next_due);
      continue;  // something may have been armed, cancelled or stopped meanwhile
    }
    std::vector<std::function<void()>> due;
    const auto now = Clock::now();
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->second.due <= now) {
        due.push_back(std::move(it->second.fire));
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    lock.unlock();
    for (auto& fire : due) fire();
    lock.lock();
  }
}

}  // namespace glyphery
