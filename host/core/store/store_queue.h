// Runs work items one after another, in the order posted, on the task runtime's threads:
// a store's operations never overlap and never run on the window's thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

#include "core/runtime/task_runtime.h"

namespace glyphery {

class SerialQueue : public std::enable_shared_from_this<SerialQueue> {
 public:
  // `runtime` must outlive every queued item.
  explicit SerialQueue(TaskRuntime& runtime) : runtime_(runtime) {}

  void post(std::function<void()> work);
  // Returns once every item posted so far has run.
  void wait_idle();

 private:
  void drain();

  TaskRuntime& runtime_;
  std::mutex mutex_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> items_;
  bool draining_ = false;
};

}  // namespace glyphery
