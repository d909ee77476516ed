#include "core/store/store_service.h"

#include <iostream>
#include <system_error>
#include <vector>

namespace glyphery {

StoreService::StoreService(std::optional<std::filesystem::path> data_folder, TaskRuntime& runtime,
                           StoreServiceOptions options)
    : data_folder_(std::move(data_folder)),
      runtime_(runtime),
      files_(options.files ? std::move(options.files) : real_file_system()),
      store_options_(std::move(options.store)),
      autosave_(std::make_shared<AutosaveTimer>(options.autosave_delay, std::move(options.clock))),
      open_queue_(std::make_shared<SerialQueue>(runtime)) {}

StoreService::~StoreService() { flush_all(); }

std::optional<std::filesystem::path> StoreService::resolve(std::string_view name) const {
  if (name.empty()) return std::nullopt;
  std::filesystem::path path(name);
  if (path.is_relative()) {
    if (!data_folder_) return std::nullopt;
    path = *data_folder_ / path;
  }
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec) return std::nullopt;
  absolute = absolute.lexically_normal();
  if (!absolute.has_filename()) return std::nullopt;  // names a folder ("x/", "x/..")
  return absolute;
}

std::variant<StoreService::Opened, std::string> StoreService::open(std::string_view name) {
  if (name.empty()) return std::string("invalid_path");
  if (std::filesystem::path(name).is_relative() && !data_folder_) return std::string("no_data_folder");
  auto file = resolve(name);
  if (!file) return std::string("invalid_path");

  {
    std::lock_guard lock(mutex_);
    if (closed_) return std::string("store_closed");
    if (auto it = handles_.find(*file); it != handles_.end()) return Opened{it->second, entries_.at(it->second).store};
  }

  // The file is read outside the lock, so that a slow disk never holds up calls on other stores
  // (some of them answer on the window's thread).
  auto queue = std::make_shared<SerialQueue>(runtime_);
  auto store_slot = std::make_shared<std::weak_ptr<Store>>();
  auto rid_slot = std::make_shared<StoreHandle>(0);
  std::weak_ptr<AutosaveTimer> timer = autosave_;
  StoreHooks hooks;
  hooks.changed = [timer, queue, store_slot, rid_slot] {
    auto autosave = timer.lock();
    if (!autosave) return;
    autosave->arm(*rid_slot, [queue, store_slot] {
      queue->post([store_slot] {
        // A failed delayed write is retried by the next change or save; nobody waits for it.
        if (auto store = store_slot->lock()) (void)store->write_file();
      });
    });
  };
  hooks.explicit_save = [timer, rid_slot] {
    if (auto autosave = timer.lock()) autosave->cancel(*rid_slot);
  };
  auto store = std::make_shared<Store>(*file, files_, std::move(hooks), store_options_);
  *store_slot = store;

  std::lock_guard lock(mutex_);
  if (closed_) return std::string("store_closed");
  // Another caller may have opened the same file meanwhile: theirs is the store of the run.
  if (auto it = handles_.find(*file); it != handles_.end()) return Opened{it->second, entries_.at(it->second).store};
  const StoreHandle rid = next_rid_++;
  *rid_slot = rid;
  entries_.emplace(rid, Entry{store, std::move(queue)});
  handles_.emplace(*file, rid);
  return Opened{rid, std::move(store)};
}

std::optional<StoreHandle> StoreService::find(std::string_view name) const {
  auto file = resolve(name);
  if (!file) return std::nullopt;
  std::lock_guard lock(mutex_);
  auto it = handles_.find(*file);
  if (it == handles_.end()) return std::nullopt;
  return it->second;
}

std::shared_ptr<Store> StoreService::store(StoreHandle rid) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(rid);
  return it == entries_.end() ? nullptr : it->second.store;
}

bool StoreService::post(StoreHandle rid, std::function<void()> work) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(rid);
  if (closed_ || it == entries_.end()) return false;
  // Posted under the lock, so that `flush_all` either refuses it or waits for it.
  it->second.queue->post(std::move(work));
  return true;
}

bool StoreService::post_open(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  open_queue_->post(std::move(work));
  return true;
}

void StoreService::flush_all() {
  // The timer thread posts to the queues, so it stops first and outside our lock.
  autosave_->stop();
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
  }
  open_queue_->wait_idle();
  std::vector<Entry> entries;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [rid, entry] : entries_) entries.push_back(entry);
  }
  for (const auto& entry : entries) {
    entry.queue->wait_idle();
    // A store without changes has nothing of its own to add, and rewriting it from memory could
    // only bring back what another running copy has since changed or deleted.
    if (!entry.store->has_unsaved_changes()) continue;
    if (auto error = entry.store->write_file()) {
      std::cerr << "glyphery: saving " << entry.store->file().string() << " failed: " << *error << '\n';
    }
  }
}

}  // namespace glyphery
