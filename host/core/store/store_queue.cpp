/*
 * Runs at most one drain task per queue: a post that finds none starts it. The drain clears
 * `draining_` under the same lock in which it finds the queue empty, so no item is left behind.
 */
#include "core/store/store_queue.h"

namespace glyphery {

void SerialQueue::post(std::function<void()> work) {
  bool start;
  {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(work));
    start = !draining_;
    draining_ = true;
  }
  // `self` keeps the queue alive until the drain ends.
  if (start) runtime_.spawn([self = shared_from_this()] { self->drain(); });
}

void SerialQueue::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return !draining_; });
}

void SerialQueue::drain() {
  for (;;) {
    std::function<void()> work;
    {
      std::lock_guard lock(mutex_);
      if (items_.empty()) {
        draining_ = false;
        idle_.notify_all();
        return;
      }
      work = std::move(items_.front());
      items_.pop_front();
    }
    try {
      // Runs without the lock, so an item may post further items.
      work();
    } catch (...) {
      // An item's failure is its own; the items behind it still run.
    }
  }
}

}  // namespace glyphery
