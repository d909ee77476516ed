#include "core/store/store_files.h"

#include "core/os/os_files.h"

namespace glyphery {
namespace {

// The machine's file system, through the operating system's own calls (os/posix, os/win32).
class SystemFileSystem final : public StoreFileSystem {
  // Names the step in a failure's text, for the log.
  static FileError step(const char* name, FileError error) {
    if (error) return std::string(name) + ": " + *error;
    return error;
  }

 public:
  FileRead read(const std::filesystem::path& file) override {
    os::WholeFile whole = os::read_whole_file(file);
    switch (whole.status) {
      case os::WholeFile::Status::content:
        return {FileRead::Kind::content, std::move(whole.bytes), {}};
      case os::WholeFile::Status::missing:
        return {FileRead::Kind::missing, {}, {}};
      case os::WholeFile::Status::failed:
        break;
    }
    return {FileRead::Kind::failed, {}, std::move(whole.error)};
  }

  FileError create_folders(const std::filesystem::path& folder) override {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return "create folder: " + ec.message();
    return std::nullopt;
  }

  FileError create_temp(const std::filesystem::path& folder, const std::string& prefix, int& handle,
                        std::filesystem::path& temp) override {
    os::CreatedFile created = os::create_temp_file(folder, prefix, temp);
    if (created.handle < 0) return "create temporary file: " + created.error;
    handle = created.handle;
    return std::nullopt;
  }

  FileError write_all(int handle, std::string_view bytes) override {
    return step("write", os::write_all(handle, bytes));
  }
  FileError sync(int handle) override { return step("fsync", os::flush_to_disk(handle)); }
  FileError close(int handle) override { return step("close", os::close_file(handle)); }

  FileError rename(const std::filesystem::path& from, const std::filesystem::path& to) override {
    return step("rename", os::replace_file(from, to));
  }

  void remove(const std::filesystem::path& file) override { os::remove_file(file); }
  void sync_folder(const std::filesystem::path& folder) override { os::flush_folder(folder); }
  bool exists(const std::filesystem::path& file) override { return os::entry_exists(file); }

  void remove_leftover_temps(const std::filesystem::path& file) override {
    const std::string prefix = temp_prefix(file);
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const std::string& name : os::list_regular_files(file.parent_path())) {
      if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
      const auto path = file.parent_path() / std::filesystem::path(std::u8string(name.begin(), name.end()));
      std::error_code age_error;
      const auto modified = std::filesystem::last_write_time(path, age_error);
      // Another running copy may be writing a young one right now.
      if (age_error || now - modified < kStaleTempAge) continue;
      os::remove_file(path);
    }
  }
};

}  // namespace

std::shared_ptr<StoreFileSystem> real_file_system() { return std::make_shared<SystemFileSystem>(); }

// Appended piece by piece: MinGW's GCC 12 warns (-Wrestrict, a false positive) on "." + string&&.
std::string temp_prefix(const std::filesystem::path& file) {
  std::string prefix = ".";
  prefix += file.filename().string();
  prefix += ".tmp-";
  return prefix;
}

FileError replace_file_atomically(StoreFileSystem& fs, const std::filesystem::path& file, std::string_view bytes,
                                  const std::optional<std::filesystem::path>& keep_old_as) {
  std::filesystem::path folder = file.parent_path();
  if (folder.empty()) folder = ".";
  if (auto error = fs.create_folders(folder)) return error;

  int handle = -1;
  std::filesystem::path temp;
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
  if (auto error = fs.close(handle)) return abandon(error, false);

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
