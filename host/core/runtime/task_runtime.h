// The host's worker pool for asynchronous work (downloads, the store's delayed writes).
// Results that must reach the window go back through a MainThreadPoster.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace glyphery {

class MainThreadPoster {
 public:
  virtual ~MainThreadPoster() = default;
  // Runs `fn` later on the thread that owns the window, never on the caller's thread.
  virtual void post(std::function<void()> fn) = 0;
  // Called on the window's thread once the window is gone: work not yet run, and work posted
  // later, is dropped instead of run.
  virtual void close() {}
};

class TaskRuntime {
 public:
  explicit TaskRuntime(unsigned threads = 4);
  ~TaskRuntime();  // finishes queued tasks, then joins
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  void spawn(std::function<void()> task);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace glyphery
