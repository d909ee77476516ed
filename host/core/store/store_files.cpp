/*
 * Reads, replaces and sets aside store files, with each disk access going through StoreFileSystem
 * so that a caller can supply another one. SystemFileSystem passes the calls on to the os
 * functions and puts their results into the store's own types. The free functions keep no state
 * between calls. Saving is a fixed sequence: write a temporary file, flush it, close it, set the
 * old file aside if asked, rename, then flush the folder. Temporary, lock and kept-aside names are
 * all built from the file's own name, which keeps them in its folder.
 */
#include "core/store/store_files.h"

#include <cstdio>
#include <thread>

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
      // Leaves the switch for the return below, so that a status outside the enum would count as a
      // failure too.
      case os::WholeFile::Status::failed:
        break;
    }
    return {FileRead::Kind::failed, {}, std::move(whole.error)};
  }

  FileError create_folders(const std::filesystem::path& folder) override {
    std::error_code ec;
    // A folder that already exists sets no error, so each save can call this.
    std::filesystem::create_directories(folder, ec);
    if (ec) return "create folder: " + ec.message();
    return std::nullopt;
  }

  FileError create_temp(const std::filesystem::path& folder, const std::string& prefix, int& handle,
                        std::filesystem::path& temp) override {
    os::CreatedFile created = os::create_temp_file(folder, prefix, temp);
    // On failure `handle` keeps the caller's value.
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

  FileError rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to,
                              bool& to_exists) override {
    return step("rename", os::rename_no_replace(from, to, to_exists));
  }

  FileLock lock(const std::filesystem::path& file, std::chrono::milliseconds wait) override {
    os::LockedFile locked = os::lock_file(file, wait);
    return {locked.handle, locked.timed_out, std::move(locked.error)};
  }
  void unlock(int handle) override { os::unlock_file(handle); }

  void remove(const std::filesystem::path& file) override { os::remove_file(file); }
  void sync_folder(const std::filesystem::path& folder) override { os::flush_folder(folder); }
  bool exists(const std::filesystem::path& file) override { return os::entry_exists(file); }

  void remove_leftover_temps(const std::filesystem::path& file) override {
    const std::string prefix = temp_prefix(file);
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const std::string& name : os::list_regular_files(file.parent_path())) {
      // Exactly six characters must follow the prefix. For "store.json" the prefix
      // ".store.json.tmp-" has 16, so only names of 22 are considered.
      if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
      // The listed bytes are taken as UTF-8; a plain string would be read in the local code page
      // on Windows.
      const auto path = file.parent_path() / std::filesystem::path(std::u8string(name.begin(), name.end()));
      std::error_code age_error;
      // A file that has vanished since the listing sets `age_error`, and a time in the future
      // gives a negative age. Both are skipped.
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

std::filesystem::path lock_file_of(const std::filesystem::path& file) {
  std::filesystem::path lock = file;
  // `+=` extends the file name itself, where `/=` would add a folder level.
  lock += ".lock";
  return lock;
}

// Blocks the caller for up to 25 + 50 + 100 + 200 = 375 ms of pauses around five reads, then
// returns the last failure. Content or a missing file ends it at once.
FileRead read_retrying(StoreFileSystem& fs, const std::filesystem::path& file,
                       const std::function<void(std::chrono::milliseconds)>& pause) {
  FileRead read = fs.read(file);
  for (const auto wait : kReadRetryPauses) {
    if (read.kind != FileRead::Kind::failed) break;
    if (pause) {
      pause(wait);
    } else {
      std::this_thread::sleep_for(wait);
    }
    read = fs.read(file);
  }
  return read;
}

std::filesystem::path kept_aside_name(const std::filesystem::path& file, std::chrono::system_clock::time_point now,
                                      int attempt) {
  using namespace std::chrono;
  // `floor` rounds to the earlier second and day even before 1970, so the time of day below is
  // never negative. 3661 seconds past midnight become "T010101Z".
  const auto second = floor<seconds>(now);
  const auto day = floor<days>(second);
  const year_month_day date{day};
  const hh_mm_ss time{second - day};
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02u%02uT%02d%02d%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  std::filesystem::path kept = file;
  kept += ".bad-";
  kept += stamp;
  if (attempt > 1) {
    kept += "-";
    kept += std::to_string(attempt);
  }
  return kept;
}

FileError keep_aside(StoreFileSystem& fs, const std::filesystem::path& file, std::chrono::system_clock::time_point now,
                     std::filesystem::path& kept) {
  FileError error;
  // The rename itself tests whether a name is free, so no other process can take it between a
  // check and the move. Two files set aside in one second get the plain name and "-2".
  for (int attempt = 1; attempt <= 1000; ++attempt) {
    const std::filesystem::path candidate = kept_aside_name(file, now, attempt);
    bool taken = false;
    error = fs.rename_no_replace(file, candidate, taken);
    if (!error) {
      kept = candidate;
      return std::nullopt;
    }
    // Only a taken name is worth another attempt; any other error would meet the next name as
    // well.
    if (!taken) return error;
  }
  return "keep aside: " + error.value_or("no free name");
}

FileError replace_file_atomically(StoreFileSystem& fs, const std::filesystem::path& file, std::string_view bytes,
                                  std::filesystem::path* kept_aside) {
  std::filesystem::path folder = file.parent_path();
  // A bare file name has no parent path; its temporary file then goes to the current folder.
  if (folder.empty()) folder = ".";
  if (auto error = fs.create_folders(folder)) return error;

  int handle = -1;
  std::filesystem::path temp;
  // Created in the same folder, hence normally on the same volume, because a rename cannot replace
  // a file atomically across volumes.
  if (auto error = fs.create_temp(folder, temp_prefix(file), handle, temp)) return error;

  // Cleans up and hands back the error that caused it. `still_open` is false once `close` has been
  // tried, even if it failed: a second close could hit a handle number already reused.
  auto abandon = [&](FileError error, bool still_open) {
    if (still_open) fs.close(handle);
    fs.remove(temp);
    return error;
  };
  if (auto error = fs.write_all(handle, bytes)) return abandon(error, true);
  // The data must be on disk before the rename makes it the file, or a power cut could leave
  // the new name pointing at an empty file.
  if (auto error = fs.sync(handle)) return abandon(error, true);
  // Some file systems report a failed write only at closing, so this error also stops the save
  // before `file` is touched.
  if (auto error = fs.close(handle)) return abandon(error, false);

  if (kept_aside) kept_aside->clear();
  const bool keeping_old = kept_aside && fs.exists(file);
  if (keeping_old) {
    // Comes only after the new content is on disk, so an earlier failure leaves the old file in
    // place and the time without a `file` is just the gap between two renames.
    if (auto error = keep_aside(fs, file, std::chrono::system_clock::now(), *kept_aside)) {
      return abandon(error, false);
    }
  }
  if (auto error = fs.rename(temp, file)) {
    if (keeping_old) {
      // Put the old file back where it was.
      bool taken = false;
      // Does not replace a file that another process has put there meanwhile. If the move back
      // fails, `kept_aside` still tells the caller where the old content is.
      if (!fs.rename_no_replace(*kept_aside, file, taken)) kept_aside->clear();
    }
    return abandon(error, false);
  }
  // Gives no result: the new file is already in place, so the save counts as done.
  fs.sync_folder(folder);
  return std::nullopt;
}

}  // namespace glyphery
