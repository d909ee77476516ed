// File operations on Windows: CreateFileW, FlushFileBuffers and MoveFileExW. Handles are kept as
// C runtime descriptors (_open_osfhandle) so the core's interfaces stay the same on every system.
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "core/os/os_files.h"
#include "os/win32/win32_text.h"

namespace glyphery::os {
namespace {

std::string describe_last_error() { return win32::describe_error(GetLastError()); }

// Borrowed: the descriptor still owns the handle, so the result must not go to CloseHandle.
HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Takes ownership of `file`. On success the descriptor owns it and _close closes both; on failure
// the handle is closed here, so callers have nothing to clean up either way.
CreatedFile adopt(HANDLE file) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY | _O_WRONLY);
  if (fd < 0) {
    CloseHandle(file);
    return {-1, false, "no free file descriptor"};
  }
  return {fd, false, {}};
}

CreatedFile create_exclusive(const std::filesystem::path& file) {
  // CREATE_NEW fails on an existing name in the same step that would create it. Sharing delete
  // access lets the file be renamed or removed while it is still open.
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    return {-1, code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS, win32::describe_error(code)};
  }
  return adopt(handle);
}

}  // namespace

WholeFile read_whole_file(const std::filesystem::path& file) {
  HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    // A missing folder on the way to the file counts as a missing file too.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {WholeFile::Status::missing, {}, {}};
    return {WholeFile::Status::failed, {}, "open: " + win32::describe_error(code)};
  }
  WholeFile result{WholeFile::Status::content, {}, {}};
  char buffer[64 * 1024];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(handle, buffer, sizeof buffer, &n, nullptr)) {
      // Bytes read before the failure are dropped with the old result.
      result = {WholeFile::Status::failed, {}, "read: " + describe_last_error()};
      break;
    }
    // A successful read of zero bytes is the end of the file.
    if (n == 0) break;
    result.bytes.append(buffer, n);
  }
  CloseHandle(handle);
  return result;
}

CreatedFile create_new_file(const std::filesystem::path& file) { return create_exclusive(file); }

// Does the work of mkostemp: adds six random characters to the prefix and creates the file
// exclusively, drawing a new name on a clash. `created` is set on success only.
CreatedFile create_temp_file(const std::filesystem::path& folder, const std::string& prefix,
                             std::filesystem::path& created) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  static thread_local std::mt19937 random{std::random_device{}()};
  // Both bounds are inclusive. The array holds 62 characters and a terminating null, so sizeof is
  // 63 and the last usable index is 61.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
  CreatedFile result;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = prefix;
    for (int i = 0; i < 6; ++i) name.push_back(kLetters[pick(random)]);
    // Going through char8_t makes path read the name as UTF-8; a plain std::string would be taken
    // in the process's code page.
    const std::filesystem::path candidate = folder / std::filesystem::path(std::u8string(name.begin(), name.end()));
    result = create_exclusive(candidate);
    if (result.handle >= 0) {
      created = candidate;
      return result;
    }
    // Only a name clash is worth another draw. Other errors, such as a missing folder, would meet
    // the next name too.
    if (!result.already_exists) break;
  }
  return result;
}

SystemError write_all(int handle, std::string_view bytes) {
  while (!bytes.empty()) {
    // WriteFile counts in 32 bits, so a larger size_t would be cut off. 2.5 GiB goes out as 1, 1
    // and 0.5 GiB.
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle_of(handle), bytes.data(), chunk, &written, nullptr)) return describe_last_error();
    bytes.remove_prefix(written);
  }
  return std::nullopt;
}

SystemError flush_to_disk(int handle) {
  if (!FlushFileBuffers(handle_of(handle))) return describe_last_error();
  return std::nullopt;
}

SystemError close_file(int handle) {
  // _close also closes the Windows handle underneath. It reports through errno, not GetLastError,
  // hence the fixed text.
  if (_close(handle) != 0) return std::string("the file could not be closed");
  return std::nullopt;
}

SystemError replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  // WRITE_THROUGH: the call returns once the new name is on disk, so no folder flush is needed.
  // A reader that has either file open for a moment (another running copy loading the store, a
  // virus scanner) makes the replace fail with a sharing error: try again for a short while.
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return std::nullopt;
    const DWORD code = GetLastError();
    // Attempt 100 is the last: 101 tries with 100 pauses of 10 ms, so a lasting refusal is
    // reported after a second or more. Other errors are returned at once.
    if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == 100) {
      return win32::describe_error(code);
    }
    Sleep(10);
  }
}

SystemError rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to, bool& to_exists) {
  to_exists = false;
  // Without MOVEFILE_REPLACE_EXISTING the move fails on an existing `to`. As in replace_file, a
  // reader holding `from` for a moment is waited out.
  for (int attempt = 0;; ++attempt) {
    if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH)) return std::nullopt;
    const DWORD code = GetLastError();
    // An existing target is an answer, not a passing condition, so it is returned without a retry.
    if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) {
      to_exists = true;
      return win32::describe_error(code);
    }
    if ((code != ERROR_ACCESS_DENIED && code != ERROR_SHARING_VIOLATION) || attempt == 100) {
      return win32::describe_error(code);
    }
    Sleep(10);
  }
}

// Nothing to do: replace_file and rename_no_replace both move with MOVEFILE_WRITE_THROUGH.
void flush_folder(const std::filesystem::path&) {}

void remove_file(const std::filesystem::path& file) { DeleteFileW(file.c_str()); }

bool entry_exists(const std::filesystem::path& path) {
  // Folders count as well. A failure for another reason, such as denied access, also reads as not
  // existing.
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> list_regular_files(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  // FindFirstFileW takes a pattern, not a folder. An empty folder path becomes ".\*", the working
  // folder.
  const std::filesystem::path pattern = (folder.empty() ? std::filesystem::path(L".") : folder) / L"*";
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    // Symbolic links and junctions are reparse points, so they are left out, as on POSIX.
    const DWORD not_plain = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    if ((entry.dwFileAttributes & not_plain) == 0) names.push_back(win32::narrow(entry.cFileName));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  return names;
}

LockedFile lock_file(const std::filesystem::path& file, std::chrono::milliseconds wait) {
  HANDLE handle =
      CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {-1, false, "open: " + describe_last_error()};
  // LockFileEx waits without a time limit or not at all: poll, briefly at first, then every 20 ms.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  DWORD pause = 1;
  for (;;) {
    // The zeroed offset and the length of 1 lock just the file's first byte. The range may lie
    // past the end, so an empty lock file works; unlock_file must name the same range.
    OVERLAPPED at{};
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at)) break;
    const DWORD code = GetLastError();
    if (code != ERROR_LOCK_VIOLATION && code != ERROR_IO_PENDING) {
      CloseHandle(handle);
      return {-1, false, "LockFileEx: " + win32::describe_error(code)};
    }
    // Tested after an attempt, so a wait of zero still tries once.
    if (std::chrono::steady_clock::now() >= deadline) {
      CloseHandle(handle);
      return {-1, true, "another process holds the lock"};
    }
    Sleep(pause);
    // Pauses of 1, 2, 4, 8, 16, then 20 ms.
    pause = std::min<DWORD>(pause * 2, 20);
  }
  // From here the descriptor owns the handle and with it the lock; the caller ends both through
  // unlock_file.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_RDWR);
  if (fd < 0) {
    CloseHandle(handle);  // drops the lock too
    return {-1, false, "no free file descriptor"};
  }
  return {fd, false, {}};
}

void unlock_file(int handle) {
  OVERLAPPED at{};
  // Unlocked explicitly before closing, as Windows may take a while to drop a lock that is left to
  // the close.
  UnlockFileEx(handle_of(handle), 0, 1, 0, &at);
  _close(handle);
}

}  // namespace glyphery::os
