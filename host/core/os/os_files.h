// The file operations the core needs, implemented once per operating system (host/os/posix, host/os/win32).
// Paths are std::filesystem::path, which holds the system's own encoding (UTF-16 on Windows);
// error texts are the system's description, as UTF-8.
#pragma once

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
// Makes a finished replace_file in `folder` durable, where the system needs a step for that.
void flush_folder(const std::filesystem::path& folder);
void remove_file(const std::filesystem::path& file);
// True when anything (file, folder, dangling link) has that name; links are not followed.
bool entry_exists(const std::filesystem::path& path);
// The names of the regular files directly in `folder`; empty when it cannot be read.
std::vector<std::string> list_regular_files(const std::filesystem::path& folder);

}  // namespace glyphery::os
