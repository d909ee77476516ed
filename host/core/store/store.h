// One persisted store: a JSON object kept in memory and saved to its file. Every method is safe
// from any thread. Saves and reloads run one at a time; reading and changing the memory copy never
// waits for their lock file or disk work, and a change made while a save writes stays unsaved.
//
// Opening reads the file. A missing file gives an empty store. A file that was read but is not a
// JSON object gives an empty store too; the first save keeps it aside (keep_aside: a name of its
// own, never replacing an earlier one) before writing. A file that cannot be read (held by
// another program, no permission, a folder in its place) is tried again for a few hundred ms; if
// it still fails the store opens empty and may not write that file during this run: every save
// fails with kStoreUnwritable and nothing on disk is renamed or replaced.
//
// More than one running copy of the program may keep the same file. So that none loses another's
// changes, the store remembers which keys it changed (set or deleted; `clear` deletes every key)
// since it last read them, and a save
// - takes the lock file beside the store (lock_file_of), waiting at most `lock_wait`, else fails
//   with kStoreLocked;
// - re-reads the file under that lock and writes it back with only the changed keys replaced or
//   removed, every other member as the file has it (a malformed file found then is kept aside
//   and the memory copy written instead; a read that fails writes nothing and fails the save);
// - then makes the memory copy what it wrote, so this copy now sees the others' keys, and
//   forgets the changed keys.
// `reload` reads the file and lays the unsaved changed keys over it: it never drops a change.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/store/store_files.h"
#include "core/store/store_format.h"

namespace glyphery {

// Texts of the save failures that callers tell apart; any other failure text is for the log.
inline constexpr char kStoreUnwritable[] = "store_unwritable";  // the file could not be read at opening
inline constexpr char kStoreLocked[] = "store_locked";          // another copy held the lock too long

struct StoreHooks {
  std::function<void()> changed;        // after each change of the memory copy (starts the autosave)
  std::function<void()> explicit_save;  // when `save` begins (cancels a pending autosave)
};

struct StoreOptions {
  // How long a save waits for another copy's save to finish.
  std::chrono::milliseconds lock_wait{5000};
  // Waits between the tries of a failing read; tests pass one that does not sleep.
  std::function<void(std::chrono::milliseconds)> read_pause;
};

class Store {
 public:
  Store(std::filesystem::path file, std::shared_ptr<StoreFileSystem> fs, StoreHooks hooks = {},
        StoreOptions options = {});
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  const std::filesystem::path& file() const { return file_; }
  // Where the last save put a malformed file aside; none before that.
  std::optional<std::filesystem::path> kept_aside() const;
  // False for the whole run once the file could not be read at opening.
  bool writable() const;
  // Whether a key was changed since the file was last read or written.
  bool has_unsaved_changes() const;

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

  // The file with this copy's unsaved changes laid over it becomes the memory copy. A missing
  // file counts as empty; an unreadable or malformed one is an error and changes nothing.
  FileError reload();
  // Merges and writes now (see above); a pending autosave is cancelled.
  FileError save();
  // The autosave's write: like `save`, but leaves the countdown alone.
  FileError write_file();

 private:
  // The file's members with this copy's changes applied.
  StoreValue merged_over(StoreValue base) const;
  void notify_changed() const;

  // What a save takes from the memory copy to write; given back if the write fails.
  struct TakenChanges {
    std::set<std::string> keys;
    bool cleared = false;
  };

  const std::filesystem::path file_;
  const std::shared_ptr<StoreFileSystem> fs_;
  const StoreHooks hooks_;
  const StoreOptions options_;
  std::mutex file_mutex_;     // held by a save or reload, for its file work
  mutable std::mutex mutex_;  // the memory copy, held only briefly
  StoreValue contents_ = StoreValue::object();
  std::set<std::string> changed_;  // keys set or deleted since the file was last read or written
  bool cleared_ = false;           // every key of the file counts as deleted
  bool writable_ = true;
  std::optional<std::filesystem::path> kept_aside_;
};

}  // namespace glyphery
