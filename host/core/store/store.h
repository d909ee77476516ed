// One persisted store: a JSON object kept in memory and written whole to its file.
// Opening reads the file; a missing, unreadable or malformed file gives an empty store without
// error. Every method is safe from any thread; one runs at a time (saves included).
//
// A file that could not be read or parsed is never silently lost: the save that replaces it
// first moves it aside as "<name>.bad".
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/store/store_files.h"
#include "core/store/store_format.h"

namespace glyphery {

struct StoreHooks {
  std::function<void()> changed;        // after each change of the memory copy (starts the autosave)
  std::function<void()> explicit_save;  // when `save` begins (cancels a pending autosave)
};

class Store {
 public:
  Store(std::filesystem::path file, std::shared_ptr<StoreFileSystem> fs, StoreHooks hooks = {});
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  const std::filesystem::path& file() const { return file_; }
  std::filesystem::path bad_file() const;

  std::optional<StoreValue> get(const std::string& key) const;
  void set(const std::string& key, StoreValue value);
  bool has(const std::string& key) const;
  bool erase(const std::string& key);  // whether the key was there
  void clear();
  void reset();  // back to the defaults; this store has none, so the same as `clear`
  std::vector<std::string> keys() const;
  std::vector<StoreValue> values() const;
  std::vector<std::pair<std::string, StoreValue>> entries() const;
  std::size_t length() const;

  // Replaces the memory copy with the file. A missing file gives an empty store; an unreadable
  // or malformed one is an error and leaves the memory copy as it was.
  FileError reload();
  // Writes the whole store now; a pending autosave is cancelled.
  FileError save();
  // The autosave's write: like `save`, but leaves the countdown alone.
  FileError write_file();

 private:
  void notify_changed() const;

  const std::filesystem::path file_;
  const std::shared_ptr<StoreFileSystem> fs_;
  const StoreHooks hooks_;
  mutable std::mutex mutex_;
  StoreValue contents_ = StoreValue::object();
  bool file_unusable_ = false;  // the file on disk could not be read or parsed
};

}  // namespace glyphery
