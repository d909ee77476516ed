// Store benchmark: store_bench <store.json> <folder> <pairs>
// Loads a realistic store through the same host commands the interface uses, then times
// "store_set recentEmojis + store_save" against writing the same bytes the plain way (temporary
// file, fsync, rename), alternately, and counts what reaches the disk. Prints one JSON object.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/channel/command_table.h"
#include "core/runtime/task_runtime.h"
#include "core/store/store_commands.h"
#include "core/store/store_files.h"
#include "core/store/store_service.h"

namespace fs = std::filesystem;
using namespace glyphery;
using Clock = std::chrono::steady_clock;

namespace {

// The machine's file system, counting the bytes and files written through it.
class CountingFileSystem : public StoreFileSystem {
 public:
  // Calls are forwarded to the wrapped file system and its results handed back unchanged, so the
  // store behaves as it would without the counting.
  explicit CountingFileSystem(std::shared_ptr<StoreFileSystem> real) : real_(std::move(real)) {}

  // Atomic, so main can read the counters even while a save is writing on another thread.
  std::atomic<long> bytes{0};
  std::atomic<long> files{0};

  FileRead read(const fs::path& file) override { return real_->read(file); }
  FileError create_folders(const fs::path& folder) override { return real_->create_folders(folder); }
  FileError create_temp(const fs::path& folder, const std::string& prefix, int& handle, fs::path& temp) override {
    return real_->create_temp(folder, prefix, handle, temp);
  }
  FileError write_all(int handle, std::string_view data) override {
    // Added before the write is tried and by the size asked for, so a write that fails still
    // counts in full.
    bytes += static_cast<long>(data.size());
    return real_->write_all(handle, data);
  }
  FileError sync(int handle) override { return real_->sync(handle); }
  FileError close(int handle) override { return real_->close(handle); }
  FileError rename(const fs::path& from, const fs::path& to) override {
    // A file counts when it is renamed into place, not when its temporary file is created; a save
    // that writes one temporary file in several pieces is still one file.
    ++files;
    return real_->rename(from, to);
  }
  FileError rename_no_replace(const fs::path& from, const fs::path& to, bool& to_exists) override {
    // Passed on without touching the counters: files holds replacing renames only.
    return real_->rename_no_replace(from, to, to_exists);
  }
  FileLock lock(const fs::path& file, std::chrono::milliseconds wait) override { return real_->lock(file, wait); }
  void unlock(int handle) override { real_->unlock(handle); }
  void remove(const fs::path& file) override { real_->remove(file); }
  void sync_folder(const fs::path& folder) override { real_->sync_folder(folder); }
  bool exists(const fs::path& file) override { return real_->exists(file); }
  void remove_leftover_temps(const fs::path& file) override { real_->remove_leftover_temps(file); }

 private:
  std::shared_ptr<StoreFileSystem> real_;
};

// Runs one command and waits for its outcome.
Outcome call(const CommandTable& table, const std::string& name, const Json& args) {
  const Handler* handler = table.find(name);
  if (!handler) return Outcome::failure("no_command");
  // A promise cannot be copied, so the callback holds it through a shared pointer. That keeps the
  // callback copyable and the promise alive until an async handler settles it.
  auto promise = std::make_shared<std::promise<Outcome>>();
  auto future = promise->get_future();
  CommandTable::call(*handler, args, [promise](Outcome outcome) { promise->set_value(std::move(outcome)); });
  // A sync handler has already answered by now; for an async one this blocks until its reply
  // arrives. It relies on the table giving exactly one outcome, since a second set_value would
  // throw.
  return future.get();
}

// Turns a failed outcome into an exception, so a benchmark step that goes wrong ends the run
// through main's catch and its time is never reported.
Json must(const Outcome& outcome, const char* what) {
  if (!outcome.ok) throw std::runtime_error(std::string(what) + ": " + outcome.value.dump());
  return outcome.value;
}

// Keeps fractions of a millisecond; the steady clock does not jump when the system time is
// adjusted.
double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened yields an empty
// string, which the JSON parser then refuses with an exception.
std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: store_bench <store.json> <folder> <pairs>\n";
    return 2;
  }
  try {
    // The seed and the pair count are read before the folder is cleared, so a bad argument here
    // ends the run with nothing deleted.
    const Json seed = Json::parse(read_text(argv[1]));
    const fs::path folder = argv[2];
    const int pairs = std::stoi(argv[3]);
    // Everything already in the folder is deleted, here and again at the end, so the argument must
    // name a scratch folder.
    fs::remove_all(folder);
    fs::create_directories(folder);

    // Shared with the service, while main keeps its own pointer to read the counters from.
    auto counting = std::make_shared<CountingFileSystem>(real_file_system());
    // Locals are destroyed in reverse order: the table goes before the service, and the service
    // before the runtime it was given.
    TaskRuntime runtime;
    StoreServiceOptions options;
    options.files = counting;
    StoreService service(folder, runtime, options);
    CommandTable table;
    register_store_commands(table, service);

    // The value answered by the load identifies this store in the later set and save calls.
    const Json rid = must(call(table, "store_load", {{"path", "glyphery-store.json"}}), "store_load");
    for (const auto& [key, value] : seed.items()) {
      must(call(table, "store_set", {{"rid", rid}, {"key", key}, {"value", value}}), "store_set");
    }
    must(call(table, "store_save", {{"rid", rid}}), "store_save");
    // Lets activity left over from loading settle before the baseline counts are taken below.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    const fs::path store_file = folder / "glyphery-store.json";
    const fs::path reference_file = folder / "reference.json";
    // A separate file system without counters, so the reference writes do not show up in the
    // store's byte and file counts.
    auto real = real_file_system();
    // Throws when the seed has no such key. The rotations below need an array with at least one
    // entry.
    Json recent = seed.at("recentEmojis");
    std::vector<double> set_save_ms, reference_ms;
    const long bytes_before = counting->bytes, files_before = counting->files;
    for (int i = 0; i < pairs; ++i) {
      // A: what the interface does 1600 ms after the last copy (a new emoji at the front).
      std::rotate(recent.begin(), recent.end() - 1, recent.end());
      // Started after the rotation, which turns [a, b, c] into [c, a, b] so that the value differs
      // from the last one saved. The time covers building the arguments and both commands.
      auto start = Clock::now();
      must(call(table, "store_set", {{"rid", rid}, {"key", "recentEmojis"}, {"value", recent}}), "store_set");
      must(call(table, "store_save", {{"rid", rid}}), "store_save");
      set_save_ms.push_back(ms_since(start));
      // B: the same bytes written the plain durable way.
      const std::string bytes = read_text(store_file);
      // Restarted once the saved file has been read back, so the reference time holds only the
      // write.
      start = Clock::now();
      if (auto error = replace_file_atomically(*real, reference_file, bytes)) throw std::runtime_error(*error);
      reference_ms.push_back(ms_since(start));
    }
    // A change starts the autosave countdown; the save must have cancelled it, not added a write.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    // Taken after the pause, so a late autosave write would raise these differences and show in
    // the averages.
    const long saves_bytes = counting->bytes - bytes_before, saves_files = counting->files - files_before;

    // Ten changes in quick succession without an explicit save: the countdown coalesces them.
    const long burst_files_before = counting->files, burst_bytes_before = counting->bytes;
    for (int i = 0; i < 10; ++i) {
      std::rotate(recent.begin(), recent.end() - 1, recent.end());
      must(call(table, "store_set", {{"rid", rid}, {"key", "recentEmojis"}, {"value", recent}}), "store_set");
    }
    // Gives the countdown time to run out and its write to land before the report reads the
    // counters.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));

    // The casts keep the averages fractional: 30 files over 20 pairs is reported as 1.5, where
    // integer division would give 1.
    Json report = {
        {"pairs", pairs},
        {"storeBytes", fs::file_size(store_file)},
        {"setSaveMs", set_save_ms},
        {"referenceMs", reference_ms},
        {"filesPerSetSave", static_cast<double>(saves_files) / pairs},
        {"bytesPerSetSave", static_cast<double>(saves_bytes) / pairs},
        {"burstSets", 10},
        {"burstFiles", counting->files - burst_files_before},
        {"burstBytes", counting->bytes - burst_bytes_before},
    };
    std::cout << report.dump() << "\n";
    service.flush_all();
    fs::remove_all(folder);
    return 0;
  } catch (const std::exception& error) {
    // A run that fails after creating the folder leaves it in place, because only the successful
    // path removes it.
    std::cerr << "store_bench: " << error.what() << "\n";
    return 1;
  }
}
