// Stands in for the window's thread in tests: posted work waits until the test runs it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "core/runtime/task_runtime.h"

namespace glyphery::testing {

class QueuedPoster : public MainThreadPoster {
 public:
  void post(std::function<void()> fn) override {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(fn));
    }
    posted_.notify_all();
  }

  // Waits for one posted function and runs it on the calling thread; false if none came in time.
  bool run_one(std::chrono::steady_clock::duration limit = std::chrono::seconds(30)) {
    std::function<void()> fn;
    {
      std::unique_lock lock(mutex_);
      if (!posted_.wait_for(lock, limit, [this] { return !queue_.empty(); })) return false;
      fn = std::move(queue_.front());
      queue_.pop_front();
    }
    fn();
    return true;
  }

  std::size_t pending() {
    std::lock_guard lock(mutex_);
    return queue_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace glyphery::testing
