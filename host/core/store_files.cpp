/*
 * Reads whole files and replaces them through POSIX calls, with failures returned as text. A
 * replacement goes through replace_file_atomically, which drives any StoreFileSystem in a fixed
 * order: make the folder, fill a temporary file beside the target, sync it, close it, rename it
 * over the target, then sync the folder. A failure before the last rename removes the temporary
 * file. temp_prefix ties both ends together: it names the temporary files, and
 * remove_leftover_temps finds stale ones by the same prefix.
 */
#include "core/store_files.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glyphery {
namespace {

// Must run straight after the failing call, since a later library call may overwrite errno.
std::string describe_errno(const char* step) { return std::string(step) + ": " + std::strerror(errno); }

class PosixFileSystem final : public StoreFileSystem {
 public:
  FileRead read(const std::filesystem::path& file) override {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      // Only ENOENT counts as a missing file. Other errors, such as denied permission, must stay
      // distinct, because a store whose file could not be read writes nothing.
      if (errno == ENOENT) return {FileRead::Kind::missing, {}, {}};
      return {FileRead::Kind::failed, {}, describe_errno("open")};
    }
    FileRead result{FileRead::Kind::content, {}, {}};
    char buffer[64 * 1024];
    for (;;) {
      ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        // Replaces the whole result, so bytes already read are dropped and a partial file never
        // passes as content.
        result = {FileRead::Kind::failed, {}, describe_errno("read")};  // EISDIR lands here too
        break;
      }
      result.bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return result;
  }

  FileError create_folders(const std::filesystem::path& folder) override {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return "create folder: " + ec.message();
    return std::nullopt;
  }

  FileError create_temp(const std::filesystem::path& folder, const std::string& prefix, int& handle,
                        std::filesystem::path& temp) override {
    std::string pattern = (folder / (prefix + "XXXXXX")).string();
    // mkostemp writes the chosen name over the six X's, so it needs a writable, null-terminated
    // copy of the pattern.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return describe_errno("create temporary file");
    handle = fd;
    temp = std::filesystem::path(name.data());
    return std::nullopt;
  }

  FileError write_all(int handle, std::string_view bytes) override {
    // write may take fewer bytes than asked: if 60 of 100 go out, the view shrinks to the last 40
    // and the loop goes on. An interrupted call is retried with the view unchanged.
    while (!bytes.empty()) {
      ssize_t n = ::write(handle, bytes.data(), bytes.size());
      if (n < 0) {
        if (errno == EINTR) continue;
        return describe_errno("write");
      }
      bytes.remove_prefix(static_cast<size_t>(n));
    }
    return std::nullopt;
  }

  FileError sync(int handle) override {
    if (::fsync(handle) != 0) return describe_errno("fsync");
    return std::nullopt;
  }

  FileError close(int handle) override {
    if (::close(handle) != 0) return describe_errno("close");
    return std::nullopt;
  }

  FileError rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return describe_errno("rename");
    return std::nullopt;
  }

  void remove(const std::filesystem::path& file) override { ::unlink(file.c_str()); }

  // Makes a finished rename durable. It returns nothing, as the new file is already in place by
  // then.
  void sync_folder(const std::filesystem::path& folder) override {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
  }

  bool exists(const std::filesystem::path& file) override {
    struct stat info {};
    // lstat does not follow links, so a symbolic link whose target is gone still counts as
    // existing.
    return ::lstat(file.c_str(), &info) == 0;
  }

  void remove_leftover_temps(const std::filesystem::path& file) override {
    std::error_code ec;
    const std::string prefix = temp_prefix(file);
    const auto now = std::filesystem::file_time_type::clock::now();
    for (auto it = std::filesystem::directory_iterator(file.parent_path(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      const std::string name = it->path().filename().string();
      // The 6 matches the X's in create_temp: for "store.json" the prefix has 16 characters, so
      // only names of 22 can match.
      if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
      std::error_code entry_error;
      if (!it->is_regular_file(entry_error)) continue;
      const auto modified = std::filesystem::last_write_time(it->path(), entry_error);
      // A young temporary file may belong to a save still running in another process, so it stays.
      // One whose time cannot be read stays too.
      if (entry_error || now - modified < kStaleTempAge) continue;
      ::unlink(it->path().c_str());
    }
  }
};

}  // namespace

std::shared_ptr<StoreFileSystem> real_file_system() { return std::make_shared<PosixFileSystem>(); }

std::string temp_prefix(const std::filesystem::path& file) { return "." + file.filename().string() + ".tmp-"; }

FileError replace_file_atomically(StoreFileSystem& fs, const std::filesystem::path& file, std::string_view bytes,
                                  const std::optional<std::filesystem::path>& keep_old_as) {
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  if (auto error = fs.create_folders(folder)) return error;

  int handle = -1;
  std::filesystem::path temp;
  // The temporary file sits in the target's own folder because rename cannot cross file systems.
  if (auto error = fs.create_temp(folder, temp_prefix(file), handle, temp)) return error;

  auto abandon = [&](FileError error, bool still_open) {
    if (still_open) fs.close(handle);
    fs.remove(temp);
    return error;
  };
  if (auto error = fs.write_all(handle, bytes)) return abandon(error, true);
  // The data must be on disk before the rename makes it the file, or a power cut could leave
  // the new name pointing at an empty file.
  if (auto error = fs.sync(handle)) return abandon(error, true);
  // Closing may still report a write error, so it comes before the rename. After a failed close
  // the handle is not closed again, since its number may already belong to another file.
  if (auto error = fs.close(handle)) return abandon(error, false);

  // On a first save there is no old file to move, and trying to rename it would fail the save.
  const bool keeping_old = keep_old_as && fs.exists(file);
  if (keeping_old) {
    if (auto error = fs.rename(file, *keep_old_as)) return abandon(error, false);
  }
  if (auto error = fs.rename(temp, file)) {
    if (keeping_old) fs.rename(*keep_old_as, file);  // put the old file back where it was
    return abandon(error, false);
  }
  fs.sync_folder(folder);
  return std::nullopt;
}

}  // namespace glyphery
