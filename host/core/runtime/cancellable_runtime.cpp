/*
 * Runs jobs on a fixed set of threads that can be abandoned when a job does not end in time.
 * Queue, flags and counters live in a shared State, guarded by its mutex, and one condition
 * variable signals both new work to the workers and their exit to shutdown. cancel sets the stop
 * and cancel flags together; shutdown then waits for the count of live workers to reach zero.
 */
#include "core/runtime/cancellable_runtime.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace glyphery {

struct CancellableRuntime::State {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> waiting;
  // Atomic because running jobs read it without holding the mutex.
  std::atomic<bool> cancelled{false};
  bool stopping = false;
  unsigned running = 0;
  unsigned alive = 0;  // workers that have not returned yet
};

CancellableRuntime::CancellableRuntime(unsigned max_running) : state_(std::make_shared<State>()) {
  if (max_running == 0) max_running = 1;
  // Set before any thread starts, so a worker that ends early cannot take the count below zero.
  state_->alive = max_running;
  workers_.reserve(max_running);
  // Each worker owns a reference to State and none to the runtime object, so a detached one can
  // outlive it.
  for (unsigned i = 0; i < max_running; ++i) workers_.emplace_back([state = state_] { work(state); });
}

CancellableRuntime::~CancellableRuntime() { shutdown(); }

bool CancellableRuntime::spawn(Job job) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping) return false;
    state_->waiting.push_back(std::move(job));
  }
  state_->changed.notify_all();
  return true;
}

void CancellableRuntime::cancel() {
  std::deque<Job> dropped;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->cancelled = true;
    dropped.swap(state_->waiting);
  }
  state_->changed.notify_all();
  // `dropped` goes here, outside the lock: a job's captures may take locks of their own.
}

bool CancellableRuntime::shutdown(std::chrono::milliseconds grace) {
  // These members are not guarded by the mutex, so calls to shutdown must not overlap.
  if (shut_down_) return all_ended_;
  shut_down_ = true;
  cancel();

  std::unique_lock lock(state_->mutex);
  all_ended_ = state_->changed.wait_for(lock, grace, [this] { return state_->alive == 0; });
  lock.unlock();
  for (auto& worker : workers_) {
    if (all_ended_) {
      worker.join();
    } else {
      // Destroying a std::thread that is still joinable would terminate the process.
      worker.detach();
    }
  }
  return all_ended_;
}

unsigned CancellableRuntime::running() const {
  std::lock_guard lock(state_->mutex);
  return state_->running;
}

void CancellableRuntime::work(const std::shared_ptr<State>& state) {
  std::unique_lock lock(state->mutex);
  for (;;) {
    state->changed.wait(lock, [&] { return state->stopping || !state->waiting.empty(); });
    // Stop is tested before the queue is looked at, so no waiting job starts after cancel.
    if (state->stopping) break;
    Job job = std::move(state->waiting.front());
    state->waiting.pop_front();
    ++state->running;
    lock.unlock();
    try {
      job(state->cancelled);
    } catch (...) {
      // A job settles its own reply; a throw must not take the worker down with it.
    }
    // Destroys the job's captures while the lock is released, since their destructors may call
    // back into this runtime.
    job = nullptr;
    lock.lock();
    --state->running;
  }
  --state->alive;
  state->changed.notify_all();
}

}  // namespace glyphery
