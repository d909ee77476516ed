#include "core/store/store.h"

#include <iostream>
#include <utility>

namespace glyphery {
namespace {

// Holds the lock file of a store for one save.
class HeldLock {
 public:
  HeldLock(StoreFileSystem& fs, int handle) : fs_(fs), handle_(handle) {}
  ~HeldLock() { fs_.unlock(handle_); }
  // A copy would unlock the same handle a second time.
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;

 private:
  StoreFileSystem& fs_;
  const int handle_;
};

}  // namespace

Store::Store(std::filesystem::path file, std::shared_ptr<StoreFileSystem> fs, StoreHooks hooks, StoreOptions options)
    : file_(std::move(file)), fs_(std::move(fs)), hooks_(std::move(hooks)), options_(std::move(options)) {
  std::lock_guard lock(mutex_);
  fs_->remove_leftover_temps(file_);
  FileRead read = read_retrying(*fs_, file_, options_.read_pause);
  switch (read.kind) {
    case FileRead::Kind::missing:
      return;
    case FileRead::Kind::failed:
      // Writing now would replace values this copy has never seen.
      writable_ = false;
      std::cerr << "glyphery: " << file_.string() << " could not be read (" << read.error
                << "); it is left alone for this run\n";
      return;
    case FileRead::Kind::content:
      break;
  }
  // A malformed file is kept aside by the first save, which finds it again under the lock.
  if (auto parsed = parse_store(read.bytes)) contents_ = std::move(*parsed);
}

std::optional<std::filesystem::path> Store::kept_aside() const {
  std::lock_guard lock(mutex_);
  return kept_aside_;
}

bool Store::writable() const {
  std::lock_guard lock(mutex_);
  return writable_;
}

bool Store::has_unsaved_changes() const {
  std::lock_guard lock(mutex_);
  return cleared_ || !changed_.empty();
}

std::optional<StoreValue> Store::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = contents_.find(key);
  if (it == contents_.end()) return std::nullopt;
  return *it;
}

void Store::set(const std::string& key, StoreValue value) {
  {
    std::lock_guard lock(mutex_);
    contents_[key] = std::move(value);  // an existing member keeps its place
    changed_.insert(key);
  }
  // Called with mutex_ released: the mutex is not recursive, so a hook that calls back into the
  // store would otherwise deadlock.
  notify_changed();
}

bool Store::has(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return contents_.contains(key);
}

bool Store::erase(const std::string& key) {
  bool existed;
  {
    std::lock_guard lock(mutex_);
    existed = contents_.erase(key) > 0;
    // Recorded as changed though gone from contents_; that combination is how merged_over knows to
    // delete the key from the file.
    if (existed) changed_.insert(key);
  }
  if (existed) notify_changed();
  return existed;
}

void Store::clear() {
  {
    std::lock_guard lock(mutex_);
    contents_ = StoreValue::object();
    // cleared_ covers every earlier edit, so the key list starts over; a key set afterwards is
    // recorded again and survives the merge.
    changed_.clear();
    cleared_ = true;
  }
  notify_changed();
}

void Store::reset() { clear(); }

std::vector<std::string> Store::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> result;
  for (const auto& [key, value] : contents_.items()) result.push_back(key);
  return result;
}

std::vector<StoreValue> Store::values() const {
  std::lock_guard lock(mutex_);
  std::vector<StoreValue> result;
  for (const auto& [key, value] : contents_.items()) result.push_back(value);
  return result;
}

std::vector<std::pair<std::string, StoreValue>> Store::entries() const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, StoreValue>> result;
  for (const auto& [key, value] : contents_.items()) result.emplace_back(key, value);
  return result;
}

std::size_t Store::length() const {
  std::lock_guard lock(mutex_);
  return contents_.size();
}

// With a set to 5 and b deleted here, a file of a=1, b=2, c=3 becomes a=5, c=3: c was not touched,
// so the file's value wins. After clear() the base is dropped and just the keys set since then
// remain.
StoreValue Store::merged_over(StoreValue base) const {
  StoreValue result = cleared_ ? StoreValue::object() : std::move(base);
  // Members of the file keep their places; keys new to it follow in this copy's order.
  for (const auto& [key, value] : contents_.items()) {
    if (changed_.contains(key)) result[key] = value;
  }
  for (const auto& key : changed_) {
    if (!contents_.contains(key)) result.erase(key);
  }
  return result;
}

FileError Store::reload() {
  std::lock_guard file_work(file_mutex_);
  // The file is read without the memory copy's lock: reads and changes never wait for a disk.
  FileRead read = read_retrying(*fs_, file_, options_.read_pause);
  StoreValue base = StoreValue::object();
  switch (read.kind) {
    case FileRead::Kind::missing:
      break;
    case FileRead::Kind::failed:
      return "read: " + read.error;
    case FileRead::Kind::content:
      auto parsed = parse_store(read.bytes);
      if (!parsed) return std::string("malformed store file");
      base = std::move(*parsed);
      break;
  }
  std::lock_guard lock(mutex_);
  contents_ = merged_over(std::move(base));
  return std::nullopt;
}

FileError Store::save() {
  if (hooks_.explicit_save) hooks_.explicit_save();
  return write_file();
}

FileError Store::write_file() {
  // One save or reload at a time. The lock wait and the file's reading and writing happen without
  // the memory copy's lock, so that a window asking for a value never waits for another copy's
  // save or a slow disk.
  std::lock_guard file_work(file_mutex_);
  if (!writable()) return std::string(kStoreUnwritable);

  std::filesystem::path folder = file_.parent_path();
  if (folder.empty()) folder = ".";
  if (auto error = fs_->create_folders(folder)) return error;
  // Another running copy saving the same file waits here, so each save re-reads what the
  // previous one wrote.
  FileLock locked = fs_->lock(lock_file_of(file_), options_.lock_wait);
  if (locked.handle < 0) {
    if (locked.timed_out) return std::string(kStoreLocked);
    return "lock: " + locked.error;
  }
  HeldLock held(*fs_, locked.handle);

  FileRead read = read_retrying(*fs_, file_, options_.read_pause);
  if (read.kind == FileRead::Kind::failed) return "read: " + read.error;
  std::optional<StoreValue> file_contents = StoreValue::object();
  if (read.kind == FileRead::Kind::content) file_contents = parse_store(read.bytes);
  // Nothing in a malformed file can be kept: the memory copy is the best there is.
  const bool malformed = !file_contents;

  StoreValue next;
  TakenChanges taken;
  {
    std::lock_guard lock(mutex_);
    next = malformed ? contents_ : merged_over(std::move(*file_contents));
    taken = {std::exchange(changed_, {}), std::exchange(cleared_, false)};
  }

  std::filesystem::path kept;
  FileError error = replace_file_atomically(*fs_, file_, format_store(next), malformed ? &kept : nullptr);
  std::lock_guard lock(mutex_);
  if (error) {
    // Unsaved again, together with whatever changed meanwhile.
    changed_.merge(taken.keys);
    cleared_ = cleared_ || taken.cleared;
    return error;
  }
  if (!kept.empty()) kept_aside_ = kept;
  // What was written, with the changes made while it was written laid over it (still unsaved).
  contents_ = merged_over(std::move(next));
  return std::nullopt;
}

void Store::notify_changed() const {
  if (hooks_.changed) hooks_.changed();
}

}  // namespace glyphery
