/*
 * Saves bytes under a temporary name beside the target and then puts that file in the target's
 * place, using the `os` file functions. A name clash is told apart from other errors, since it
 * alone is worth another try.
 */
#include "core/downloads/download_save.h"

#include <random>
#include <system_error>

#include "core/os/os_files.h"

namespace glyphery {
namespace {

// A short name, so that it fits wherever the target's name fits.
std::filesystem::path temporary_sibling(const std::filesystem::path& target) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = ".glyphery-";
  std::uint64_t bits = random();
  for (int i = 0; i < 16; ++i, bits >>= 4) name.push_back(kHex[bits & 0xF]);
  name += ".part";
  // The same folder normally means the same file system, which a plain rename needs.
  return target.parent_path() / name;
}

struct WriteResult {
  bool created = false;
  bool already_exists = false;
  std::optional<std::string> failure;  // the system's description
};

// Creates `path` exclusively and writes all of `bytes`.
WriteResult write_new_file(const std::filesystem::path& path, std::string_view bytes) {
  os::CreatedFile file = os::create_new_file(path);
  if (file.handle < 0) return {false, file.already_exists, file.error};
  std::optional<std::string> failure = os::write_all(file.handle, bytes);
  // Closed even when the write failed, so the handle is not leaked; the write's error is then the
  // one reported.
  std::optional<std::string> closed = os::close_file(file.handle);
  return {true, false, failure ? failure : closed};
}

}  // namespace

std::optional<std::string> write_file_replacing(const std::filesystem::path& target, std::string_view bytes) {
  std::filesystem::path temporary;
  // Set up as a clash to let the loop begin. It tries up to eight names and stops at the first one
  // created or at any other error.
  WriteResult written{false, true, std::nullopt};
  for (int attempt = 0; attempt < 8 && !written.created && written.already_exists; ++attempt) {
    temporary = temporary_sibling(target);
    written = write_new_file(temporary, bytes);
  }
  if (!written.created || written.failure) {
    // Only a file made by this call is removed; after a clash the name is another file's.
    if (written.created) os::remove_file(temporary);
    return written.failure.value_or(std::string("no free temporary name"));
  }
  if (auto failed = os::replace_file(temporary, target)) {
    os::remove_file(temporary);
    return failed;
  }
  return std::nullopt;
}

}  // namespace glyphery
