// File access of the store, behind a seam so that tests can make any step fail.
// `replace_file_atomically` is the only way the store writes its file: a reader (or the next
// run after a crash) sees the old content or the new one, never a torn or empty file.
#pragma once

#include <chrono>
#include <filesystem>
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
  // Makes a finished rename in `folder` durable.
  virtual void sync_folder(const std::filesystem::path& folder) = 0;
  virtual bool exists(const std::filesystem::path& file) = 0;
  // Removes temporary files that a killed writer of `file` left behind: those untouched for
  // `kStaleTempAge`. A younger one may belong to another running copy that is saving right now.
  virtual void remove_leftover_temps(const std::filesystem::path& file) = 0;
};

// A save holds its temporary file for milliseconds; one this old was left by a writer that died.
inline constexpr std::chrono::seconds kStaleTempAge{60};

// The machine's file system, through core/os/os_files.h.
std::shared_ptr<StoreFileSystem> real_file_system();

// The name prefix of `file`'s temporary files: ".<name>.tmp-", hidden beside it.
std::string temp_prefix(const std::filesystem::path& file);

// Writes `bytes` to a temporary file beside `file` (creating the folder), flushes it to disk and
// renames it over `file`. On any failure the temporary file is removed and `file` is untouched.
// With `keep_old_as`, an existing `file` is moved there just before the new one takes its place.
FileError replace_file_atomically(StoreFileSystem& fs, const std::filesystem::path& file, std::string_view bytes,
                                  const std::optional<std::filesystem::path>& keep_old_as = std::nullopt);

}  // namespace glyphery
