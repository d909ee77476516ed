// The persisted store service: opens stores by file name and keeps them for the run.
// - The same resolved file gives the same store (and the same handle) within a run; a relative
//   name resolves against the program's data folder.
// - Every change starts a countdown (100 ms by default); when it runs out the store writes its
//   file on the task runtime. An explicit save cancels the countdown.
// - `flush_all` (also run by the destructor) is the exit save: it stops the countdowns, lets
//   queued operations finish and saves every opened store that has unsaved changes (store.h: a
//   save merges them into the file under the lock beside it); a failure is only logged. A store
//   whose file could not be read at opening writes nothing.
// The task runtime must outlive the service.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/runtime/task_runtime.h"
#include "core/store/store.h"
#include "core/store/store_autosave.h"
#include "core/store/store_files.h"
#include "core/store/store_queue.h"

namespace glyphery {

using StoreHandle = std::uint32_t;

struct StoreServiceOptions {
  std::chrono::milliseconds autosave_delay{100};
  std::shared_ptr<StoreFileSystem> files;  // the machine's file system when unset
  StoreOptions store;                      // for every store opened
  std::shared_ptr<TimerClock> clock;       // the countdowns' time; the steady clock when unset
};

class StoreService {
 public:
  struct Opened {
    StoreHandle rid;
    std::shared_ptr<Store> store;
  };

  // `data_folder`: where relative names resolve; none when the environment gave no folder.
  StoreService(std::optional<std::filesystem::path> data_folder, TaskRuntime& runtime,
               StoreServiceOptions options = {});
  ~StoreService();
  StoreService(const StoreService&) = delete;
  StoreService& operator=(const StoreService&) = delete;

  // The absolute, normalised file for `name`; none for an empty name, or a relative one without
  // a data folder.
  std::optional<std::filesystem::path> resolve(std::string_view name) const;

  // Opens (reading the file) or finds the store; error texts "invalid_path", "no_data_folder",
  // "store_closed".
  std::variant<Opened, std::string> open(std::string_view name);
  // The handle of an already opened store.
  std::optional<StoreHandle> find(std::string_view name) const;
  std::shared_ptr<Store> store(StoreHandle rid) const;

  // Runs `work` on the task runtime after everything posted before it for the same store
  // (`rid`), or for opening (`post_open`). False, and `work` dropped, once closed or for an
  // unknown handle.
  bool post(StoreHandle rid, std::function<void()> work);
  bool post_open(std::function<void()> work);

  // The exit save; later calls do nothing.
  void flush_all();

 private:
  struct Entry {
    std::shared_ptr<Store> store;
    std::shared_ptr<SerialQueue> queue;
  };

  const std::optional<std::filesystem::path> data_folder_;
  TaskRuntime& runtime_;
  const std::shared_ptr<StoreFileSystem> files_;
  const StoreOptions store_options_;
  const std::shared_ptr<AutosaveTimer> autosave_;
  const std::shared_ptr<SerialQueue> open_queue_;

  mutable std::mutex mutex_;
  std::map<StoreHandle, Entry> entries_;
  std::map<std::filesystem::path, StoreHandle> handles_;
  StoreHandle next_rid_ = 1;
  bool closed_ = false;
};

}  // namespace glyphery
