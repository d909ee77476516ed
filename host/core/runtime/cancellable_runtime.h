// Threads for jobs that wait on the outside world (a download, a browser opener), apart from the
// task runtime that serves the stores, so that a slow network or program never holds a store
// operation or a save. At most `max_running` jobs run at once; later ones wait in order.
//
// `shutdown` (the window has closed) raises the cancel flag that running jobs check, drops the
// waiting ones without running them and waits a bounded time for the running ones.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace glyphery {

class CancellableRuntime {
 public:
  // A job gets the cancel flag; once it is set, nobody waits for the job's result.
  using Job = std::function<void(const std::atomic<bool>& cancelled)>;
  static constexpr unsigned kDefaultMaxRunning = 4;
  static constexpr std::chrono::milliseconds kDefaultGrace{1500};

  explicit CancellableRuntime(unsigned max_running = kDefaultMaxRunning);
  ~CancellableRuntime();  // shutdown(kDefaultGrace) unless already done
  CancellableRuntime(const CancellableRuntime&) = delete;
  CancellableRuntime& operator=(const CancellableRuntime&) = delete;

  // Queues `job`; false, and the job dropped, after shutdown.
  bool spawn(Job job);

  // Raises the cancel flag and drops waiting jobs, without waiting; later spawns are refused.
  void cancel();

  // Cancels, drops waiting jobs and waits up to `grace` for running ones. True when every worker
  // has ended; false when some are still inside a job: they are let go, keep only shared state
  // of this runtime, and the caller must end the process without running destructors that a
  // late job could still reach. Later calls yield the first call's answer.
  bool shutdown(std::chrono::milliseconds grace = kDefaultGrace);

  // Jobs running at this moment (for tests and measurements).
  unsigned running() const;

 private:
  struct State;
  static void work(const std::shared_ptr<State>& state);

  std::shared_ptr<State> state_;
  std::vector<std::thread> workers_;
  bool shut_down_ = false;
  bool all_ended_ = true;
};

}  // namespace glyphery
