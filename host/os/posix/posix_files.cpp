// File operations on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "core/os/os_files.h"

namespace glyphery::os {
namespace {

std::string describe_errno() { return std::strerror(errno); }

}  // namespace

WholeFile read_whole_file(const std::filesystem::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // ENOENT alone counts as missing. A file that exists but cannot be opened, for lack of
    // permission say, is a failure, so a caller can tell the two apart.
    if (errno == ENOENT) return {WholeFile::Status::missing, {}, {}};
    return {WholeFile::Status::failed, {}, "open: " + describe_errno()};
  }
  WholeFile result{WholeFile::Status::content, {}, {}};
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // Replacing the whole result also drops the bytes read so far: a failed read hands out no
      // partial content.
      result = {WholeFile::Status::failed, {}, "read: " + describe_errno()};  // EISDIR lands here too
      break;
    }
    result.bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return result;
}

CreatedFile create_new_file(const std::filesystem::path& file) {
  // O_EXCL makes the existence test and the creation one step, so when two processes race for a
  // name, one gets the descriptor and the other is told the name is taken.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return {-1, errno == EEXIST, std::strerror(errno)};
  return {fd, false, {}};
}

CreatedFile create_temp_file(const std::filesystem::path& folder, const std::string& prefix,
                             std::filesystem::path& created) {
  std::string pattern = (folder / (prefix + "XXXXXX")).string();
  // mkostemp writes the chosen letters over the six X in place, so it needs a writable,
  // null-terminated copy of the pattern. `created` is set on success only.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return {-1, false, describe_errno()};
  created = std::filesystem::path(name.data());
  return {fd, false, {}};
}

SystemError write_all(int handle, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(handle, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return describe_errno();
    }
    // write may take fewer bytes than it was given: after 4096 of 10000 the loop goes on with the
    // remaining 5904.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return std::nullopt;
}

SystemError flush_to_disk(int handle) {
  // write_all leaves the bytes in the system's cache. Flush before renaming a new file over an old
  // one, or a power loss could leave the name pointing at incomplete content.
  if (::fsync(handle) != 0) return describe_errno();
  return std::nullopt;
}

SystemError close_file(int handle) {
  if (::close(handle) != 0) return describe_errno();
  return std::nullopt;
}

SystemError replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  // rename swaps the name in one step, so a reader opening `to` finds either the old file or the
  // new one. Both paths must be on the same file system.
  if (::rename(from.c_str(), to.c_str()) != 0) return describe_errno();
  return std::nullopt;
}

SystemError rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to, bool& to_exists) {
  to_exists = false;
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return std::nullopt;
  if (errno == EEXIST) {
    to_exists = true;
    return describe_errno();
  }
  // Some file systems (and old kernels) lack the flag: a hard link also refuses an existing name.
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return describe_errno();
  // Link first, unlink second: the file has both names for a moment but is never without one.
  if (::link(from.c_str(), to.c_str()) != 0) {
    to_exists = errno == EEXIST;
    return describe_errno();
  }
  if (::unlink(from.c_str()) != 0) {
    // The text is taken before the unlink below, which may overwrite errno.
    const std::string error = describe_errno();
    ::unlink(to.c_str());  // the file keeps its old name only
    return error;
  }
  return std::nullopt;
}

// A rename lasts through a power loss only once the folder's own entry is on disk. This is a best
// effort: failures are not reported.
void flush_folder(const std::filesystem::path& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void remove_file(const std::filesystem::path& file) { ::unlink(file.c_str()); }

bool entry_exists(const std::filesystem::path& path) {
  struct stat info {};
  // lstat looks at the entry itself, so a symbolic link whose target is gone still counts as
  // existing.
  return ::lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> list_regular_files(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  // opendir rejects an empty path, while a bare file name has an empty parent; that case means the
  // working folder.
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return names;
  while (dirent* entry = ::readdir(dir)) {
    struct stat info {};
    // The lookup is relative to the open folder and does not follow links, so symbolic links are
    // left out, as are "." and ".." and other folders.
    if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      names.emplace_back(entry->d_name);
    }
  }
  ::closedir(dir);
  return names;
}

LockedFile lock_file(const std::filesystem::path& file, std::chrono::milliseconds wait) {
  // Opened without O_TRUNC: an existing lock file keeps its content.
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return {-1, false, "open: " + describe_errno()};
  // flock has no time limit of its own: poll, briefly at first, then every 20 ms.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    // The lock lives as long as this open file, so the caller keeps the descriptor and gives it to
    // unlock_file.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return {fd, false, {}};
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      const std::string error = "flock: " + describe_errno();
      ::close(fd);
      return {-1, false, error};
    }
    // Checked after an attempt, so a wait of zero still tries once.
    if (std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return {-1, true, "another process holds the lock"};
    }
    std::this_thread::sleep_for(pause);
    // The pauses run 1, 2, 4, 8, 16, then 20 ms.
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

void unlock_file(int handle) {
  ::flock(handle, LOCK_UN);
  ::close(handle);
}

}  // namespace glyphery::os
