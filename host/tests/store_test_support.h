// Shared by the store tests: a throw-away folder, whole-file helpers and a file system whose
// steps can be made to fail.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/store/store_files.h"
#include "temp_dir.h"

namespace glyphery::testing {

class TempFolder {
 public:
  TempFolder() {
#if defined(_WIN32)
    path_ = folder_.path();
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "glyphery-store-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    path_ = ::mkdtemp(name.data());
#endif
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Every name in the folder but the lock file beside a store, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      const std::string name = entry.path().filename().string();
      if (!name.ends_with(".lock")) result.push_back(name);
    }
    std::sort(result.begin(), result.end());
    return result;
  }

 private:
#if defined(_WIN32)
  TempDir folder_;  // no mkdtemp there
#endif
  std::filesystem::path path_;
};

inline std::string read_bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Waits (at most `limit`, generous for a loaded machine) until `condition` holds.
template <class Condition>
bool wait_until(Condition condition, std::chrono::steady_clock::duration limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The real file system, with one chosen step failing and the renames onto files counted.
class FaultyFileSystem : public StoreFileSystem {
 public:
  enum class Fault { none, read, create_temp, write_midway, sync, close, rename };

  std::atomic<Fault> fault{Fault::none};
  std::atomic<int> failing_reads{0};  // this many reads fail, then reads work again
  std::atomic<int> reads{0};
  std::atomic<int> renames{0};
  std::atomic<std::thread::id> last_writer{};
  // The lock: how often it was asked for and refused, and how often granted before a test that
  // has another process hold it raises `holder_gone` (just before it lets that process go).
  std::atomic<int> lock_calls{0};
  std::atomic<int> lock_refusals{0};
  std::atomic<int> granted_while_held{0};
  std::atomic<bool> holder_gone{false};

  FileRead read(const std::filesystem::path& file) override {
    ++reads;
    if (fault == Fault::read) return {FileRead::Kind::failed, {}, "read: injected"};
    if (failing_reads > 0 && failing_reads-- > 0) return {FileRead::Kind::failed, {}, "read: sharing violation"};
    return real_->read(file);
  }
  FileError create_folders(const std::filesystem::path& folder) override { return real_->create_folders(folder); }
  FileError create_temp(const std::filesystem::path& folder, const std::string& prefix, int& handle,
                        std::filesystem::path& temp) override {
    if (fault == Fault::create_temp) return std::string("create temporary file: injected");
    return real_->create_temp(folder, prefix, handle, temp);
  }
  FileError write_all(int handle, std::string_view bytes) override {
    if (fault == Fault::write_midway) {
      // Half the bytes reach the temporary file, then the disk "fills up".
      (void)real_->write_all(handle, bytes.substr(0, bytes.size() / 2));
      return std::string("write: injected");
    }
    return real_->write_all(handle, bytes);
  }
  FileError sync(int handle) override {
    if (fault == Fault::sync) return std::string("fsync: injected");
    return real_->sync(handle);
  }
  FileError close(int handle) override {
    if (fault == Fault::close) {
      (void)real_->close(handle);
      return std::string("close: injected");
    }
    return real_->close(handle);
  }
  FileError rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    // Only the final step (the temporary file taking the store's name) fails.
    if (fault == Fault::rename && from.filename().string().starts_with(temp_prefix(to))) {
      return std::string("rename: injected");
    }
    auto error = real_->rename(from, to);
    if (!error) {
      last_writer = std::this_thread::get_id();
      ++renames;
    }
    return error;
  }
  FileError rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to,
                              bool& to_exists) override {
    auto error = real_->rename_no_replace(from, to, to_exists);
    if (!error) ++renames;
    return error;
  }
  FileLock lock(const std::filesystem::path& file, std::chrono::milliseconds wait) override {
    ++lock_calls;
    FileLock locked = real_->lock(file, wait);
    if (locked.handle < 0) {
      ++lock_refusals;
    } else if (!holder_gone) {
      ++granted_while_held;
    }
    return locked;
  }
  void unlock(int handle) override { real_->unlock(handle); }
  void remove(const std::filesystem::path& file) override { real_->remove(file); }
  void sync_folder(const std::filesystem::path& folder) override { real_->sync_folder(folder); }
  bool exists(const std::filesystem::path& file) override { return real_->exists(file); }
  void remove_leftover_temps(const std::filesystem::path& file) override { real_->remove_leftover_temps(file); }

 private:
  std::shared_ptr<StoreFileSystem> real_ = real_file_system();
};

}  // namespace glyphery::testing
