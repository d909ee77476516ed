// The store's file system kept in memory, so that a fuzz run touches no disk and every input
// starts from a known state.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "core/store/store_files.h"

namespace glyphery::fuzzing {

// Maps paths to contents, with a second map from open handles to their temporary paths. The mutex
// guards both maps and the handle counter, because stores write from the task runtime's threads
// while the fuzz target looks at the files.
class MemoryFileSystem final : public StoreFileSystem {
 public:
  // Returns a copy, so the caller can inspect it without the lock while later writes go on.
  std::map<std::filesystem::path, std::string> files() {
    std::lock_guard lock(mutex_);
    return files_;
  }
  void put(const std::filesystem::path& file, std::string bytes) {
    std::lock_guard lock(mutex_);
    files_[file] = std::move(bytes);
  }

  FileRead read(const std::filesystem::path& file) override {
    std::lock_guard lock(mutex_);
    auto it = files_.find(file);
    if (it == files_.end()) return {FileRead::Kind::missing, {}, {}};
    return {FileRead::Kind::content, it->second, {}};
  }
  FileError create_folders(const std::filesystem::path&) override { return std::nullopt; }
  // The handle number ends the name, so temporary files never collide: prefix ".a.json.tmp-" with
  // handle 3 gives ".a.json.tmp-3". The empty file exists at once, as on disk.
  FileError create_temp(const std::filesystem::path& folder, const std::string& prefix, int& handle,
                        std::filesystem::path& temp) override {
    std::lock_guard lock(mutex_);
    handle = next_handle_++;
    temp = folder / (prefix + std::to_string(handle));
    files_[temp].clear();
    open_[handle] = temp;
    return std::nullopt;
  }
  FileError write_all(int handle, std::string_view bytes) override {
    std::lock_guard lock(mutex_);
    // `at` throws for a handle that was never opened or is already closed.
    files_[open_.at(handle)].append(bytes);
    return std::nullopt;
  }
  FileError sync(int) override { return std::nullopt; }
  FileError close(int handle) override {
    std::lock_guard lock(mutex_);
    open_.erase(handle);
    return std::nullopt;
  }
  FileError rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    std::lock_guard lock(mutex_);
    auto it = files_.find(from);
    if (it == files_.end()) return std::string("rename: no such file");
    // The bytes are moved out before the erase destroys them. Inserting afterwards overwrites an
    // existing target, as POSIX rename does, and renaming a file to itself keeps its contents.
    std::string bytes = std::move(it->second);
    files_.erase(it);
    files_[to] = std::move(bytes);
    return std::nullopt;
  }
  FileError rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to,
                              bool& to_exists) override {
    {
      // The inner block releases the mutex before `rename` locks it again; std::mutex is not
      // recursive, so holding it across that call would deadlock.
      std::lock_guard lock(mutex_);
      to_exists = files_.contains(to);
    }
    if (to_exists) return std::string("rename: file exists");
    return rename(from, to);
  }
  // One process, one store: nobody else takes the lock.
  FileLock lock(const std::filesystem::path&, std::chrono::milliseconds) override { return {1, false, {}}; }
  void unlock(int) override {}
  // Removing an absent file does nothing, so cleanup after a failed save may call it freely.
  void remove(const std::filesystem::path& file) override {
    std::lock_guard lock(mutex_);
    files_.erase(file);
  }
  void sync_folder(const std::filesystem::path&) override {}
  bool exists(const std::filesystem::path& file) override {
    std::lock_guard lock(mutex_);
    return files_.contains(file);
  }
  void remove_leftover_temps(const std::filesystem::path&) override {}

 private:
  std::mutex mutex_;
  std::map<std::filesystem::path, std::string> files_;
  std::map<int, std::filesystem::path> open_;
  int next_handle_ = 3;
};

}  // namespace glyphery::fuzzing
