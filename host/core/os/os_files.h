// The file operations the core needs, implemented once per operating system (host/os/posix, host/os/win32).
// Paths are std::filesystem::path, which holds the system's own encoding (UTF-16 on Windows);
// error texts are the system's description, as UTF-8.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glyphery::os {

// None on success, else the system's description of what failed (no step named: callers add that).
using SystemError = std::optional<std::string>;

struct WholeFile {
  enum class Status { content, missing, failed };
  Status status = Status::missing;
  std::string bytes;  // content
  std::string error;  // failed (a folder in the way lands here too)
};
WholeFile read_whole_file(const std::filesystem::path& file);

// A file this process created; `handle` is valid until close_file.
struct CreatedFile {
  int handle = -1;
  bool already_exists = false;  // an exclusive create met an existing entry
  std::string error;            // when handle < 0
};

// Creates `file` only if nothing has that name (never follows or replaces an existing entry).
CreatedFile create_new_file(const std::filesystem::path& file);
// Creates a new empty file in `folder` named `prefix` followed by six random letters or digits.
CreatedFile create_temp_file(const std::filesystem::path& folder, const std::string& prefix,
                             std::filesystem::path& created);

SystemError write_all(int handle, std::string_view bytes);
// Returns once the file's content has reached the disk.
SystemError flush_to_disk(int handle);
SystemError close_file(int handle);

// Puts `from` in the place of `to` in one step, replacing an existing `to`; a reader sees the old
// file or the new one. Both must be on the same volume.
SystemError replace_file(const std::filesystem::path& from, const std::filesystem::path& to);
// Gives `from` the name `to` only if nothing has that name yet: an existing `to` is never replaced
// (`to_exists` then tells that case apart). Both must be on the same volume.
SystemError rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to, bool& to_exists);
// Makes a finished replace_file in `folder` durable, where the system needs a step for that.
void flush_folder(const std::filesystem::path& folder);
void remove_file(const std::filesystem::path& file);
// True when anything (file, folder, dangling link) has that name; links are not followed.
bool entry_exists(const std::filesystem::path& path);
// The names of the regular files directly in `folder`; empty when it cannot be read.
std::vector<std::string> list_regular_files(const std::filesystem::path& folder);

// An exclusive advisory lock on `file` (created when missing, never removed), shared by every
// process that takes the same file: it only keeps out others who take it too. A holder that dies
// drops it. Waits at most `wait` for another holder to let go.
struct LockedFile {
  int handle = -1;         // held until unlock_file
  bool timed_out = false;  // another holder kept it for the whole wait
  std::string error;       // when handle < 0
};
LockedFile lock_file(const std::filesystem::path& file, std::chrono::milliseconds wait);
void unlock_file(int handle);

}  // namespace glyphery::os
