// File access of the store, behind a seam so that tests can make any step fail.
// `replace_file_atomically` is the only way the store writes its file: a reader (or the next
// run after a crash) sees the old content or the new one, never a torn or empty file.
// `keep_aside` is the only way a store file is moved out of the way: under a name of its own
// that never replaces an earlier kept-aside file.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace glyphery {

// None on success, else what went wrong (for logs).
using FileError = std::optional<std::string>;

struct FileRead {
  enum class Kind { content, missing, failed };
  Kind kind = Kind::missing;
  std::string bytes;  // content
  std::string error;  // failed
};

struct FileLock {
  int handle = -1;         // held until `unlock`
  bool timed_out = false;  // another holder kept it for the whole wait
  std::string error;       // when handle < 0
};

class StoreFileSystem {
 public:
  virtual ~StoreFileSystem() = default;

  virtual FileRead read(const std::filesystem::path& file) = 0;
  virtual FileError create_folders(const std::filesystem::path& folder) = 0;
  // A new empty file in `folder` whose name starts with `prefix`; its handle and path come back.
  virtual FileError create_temp(const std::filesystem::path& folder, const std::string& prefix, int& handle,
                                std::filesystem::path& temp) = 0;
  virtual FileError write_all(int handle, std::string_view bytes) = 0;
  virtual FileError sync(int handle) = 0;
  virtual FileError close(int handle) = 0;
  // Replaces `to` if it exists. A missing `from` is an error.
  virtual FileError rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  virtual void remove(const std::filesystem::path& file) = 0;
  // Like `rename`, but fails without touching anything when `to` exists (`to_exists` then set).
  virtual FileError rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to,
                                      bool& to_exists) = 0;
  // An exclusive lock on `file` shared with other processes (created when missing), waiting at
  // most `wait` for another holder to let go.
  virtual FileLock lock(const std::filesystem::path& file, std::chrono::milliseconds wait) = 0;
  virtual void unlock(int handle) = 0;
  // Makes a finished rename in `folder` durable.
  virtual void sync_folder(const std::filesystem::path& folder) = 0;
  virtual bool exists(const std::filesystem::path& file) = 0;
  // Removes temporary files that a killed writer of `file` left behind: those untouched for
  // `kStaleTempAge`. A younger one may belong to another running copy that is saving right now.
  virtual void remove_leftover_temps(const std::filesystem::path& file) = 0;
};

// A save holds its temporary file for milliseconds; one this old was left by a writer that died.
inline constexpr std::chrono::seconds kStaleTempAge{60};

// How often, and after which pauses, a read that failed for another reason than a missing file is
// tried again: a virus scanner or a backup tool may hold the file for a moment.
inline constexpr std::chrono::milliseconds kReadRetryPauses[] = {
    std::chrono::milliseconds(25), std::chrono::milliseconds(50), std::chrono::milliseconds(100),
    std::chrono::milliseconds(200)};

// The machine's file system, through core/os/os_files.h.
std::shared_ptr<StoreFileSystem> real_file_system();

// The name prefix of `file`'s temporary files: ".<name>.tmp-", hidden beside it.
std::string temp_prefix(const std::filesystem::path& file);

// The lock file that serialises the saves of `file` between processes: "<name>.lock" beside it.
std::filesystem::path lock_file_of(const std::filesystem::path& file);

// `fs.read`, tried again after each of kReadRetryPauses while it fails (a missing file is no
// failure). `pause` waits; tests pass one that does not.
FileRead read_retrying(StoreFileSystem& fs, const std::filesystem::path& file,
                       const std::function<void(std::chrono::milliseconds)>& pause = {});

// The name under which `file` is kept aside at `now`: "<name>.bad-<UTC yyyymmddThhmmssZ>", and
// for `attempt` > 1 "-<attempt>" after it.
std::filesystem::path kept_aside_name(const std::filesystem::path& file, std::chrono::system_clock::time_point now,
                                      int attempt = 1);
// Moves `file` to the first kept_aside_name that is free (never replacing one) and stores that
// name in `kept`.
FileError keep_aside(StoreFileSystem& fs, const std::filesystem::path& file, std::chrono::system_clock::time_point now,
                     std::filesystem::path& kept);

// Writes `bytes` to a temporary file beside `file` (creating the folder), flushes it to disk and
// renames it over `file`. On any failure the temporary file is removed and `file` is untouched.
// With `kept_aside`, an existing `file` is first kept aside (keep_aside) just before the new one
// takes its place, and its new name stored there (left empty when there was no file).
FileError replace_file_atomically(StoreFileSystem& fs, const std::filesystem::path& file, std::string_view bytes,
                                  std::filesystem::path* kept_aside = nullptr);

}  // namespace glyphery
