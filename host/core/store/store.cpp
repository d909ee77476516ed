#include "core/store/store.h"

namespace glyphery {

Store::Store(std::filesystem::path file, std::shared_ptr<StoreFileSystem> fs, StoreHooks hooks)
    : file_(std::move(file)), fs_(std::move(fs)), hooks_(std::move(hooks)) {
  std::lock_guard lock(mutex_);
  fs_->remove_leftover_temps(file_);
  FileRead read = fs_->read(file_);
  if (read.kind == FileRead::Kind::failed) {
    file_unusable_ = true;
    return;
  }
  if (read.kind == FileRead::Kind::missing) return;
  if (auto parsed = parse_store(read.bytes)) {
    contents_ = std::move(*parsed);
  } else {
    file_unusable_ = true;
  }
}

std::filesystem::path Store::bad_file() const {
  std::filesystem::path bad = file_;
  bad += ".bad";
  return bad;
}

std::optional<StoreValue> Store::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  auto it = contents_.find(key);
  if (it == contents_.end()) return std::nullopt;
  return *it;
}

void Store::set(const std::string& key, StoreValue value) {
  {
    std::lock_guard lock(mutex_);
    contents_[key] = std::move(value);  // an existing member keeps its place
  }
  notify_changed();
}

bool Store::has(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return contents_.contains(key);
}

bool Store::erase(const std::string& key) {
  bool existed;
  {
    std::lock_guard lock(mutex_);
    existed = contents_.erase(key) > 0;
  }
  if (existed) notify_changed();
  return existed;
}

void Store::clear() {
  {
    std::lock_guard lock(mutex_);
    contents_ = StoreValue::object();
  }
  notify_changed();
}

void Store::reset() { clear(); }

std::vector<std::string> Store::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> result;
  for (const auto& [key, value] : contents_.items()) result.push_back(key);
  return result;
}

std::vector<StoreValue> Store::values() const {
  std::lock_guard lock(mutex_);
  std::vector<StoreValue> result;
  for (const auto& [key, value] : contents_.items()) result.push_back(value);
  return result;
}

std::vector<std::pair<std::string, StoreValue>> Store::entries() const {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, StoreValue>> result;
  for (const auto& [key, value] : contents_.items()) result.emplace_back(key, value);
  return result;
}

std::size_t Store::length() const {
  std::lock_guard lock(mutex_);
  return contents_.size();
}

FileError Store::reload() {
  std::lock_guard lock(mutex_);
  FileRead read = fs_->read(file_);
  switch (read.kind) {
    case FileRead::Kind::missing:
      contents_ = StoreValue::object();
      file_unusable_ = false;
      return std::nullopt;
    case FileRead::Kind::failed:
      file_unusable_ = true;
      return "read: " + read.error;
    case FileRead::Kind::content:
      break;
  }
  auto parsed = parse_store(read.bytes);
  if (!parsed) {
    file_unusable_ = true;
    return std::string("malformed store file");
  }
  contents_ = std::move(*parsed);
  file_unusable_ = false;
  return std::nullopt;
}

FileError Store::save() {
  if (hooks_.explicit_save) hooks_.explicit_save();
  return write_file();
}

FileError Store::write_file() {
  std::lock_guard lock(mutex_);
  const std::string text = format_store(contents_);
  std::optional<std::filesystem::path> keep_old;
  if (file_unusable_) keep_old = bad_file();
  if (auto error = replace_file_atomically(*fs_, file_, text, keep_old)) return error;
  file_unusable_ = false;
  return std::nullopt;
}

void Store::notify_changed() const {
  if (hooks_.changed) hooks_.changed();
}

}  // namespace glyphery
