/*
 * Replaces a file in one step by writing the bytes to a randomly named sibling and renaming that
 * over the target. Errors travel as errno numbers inside and become text only on return.
 */
#include "core/download_save.h"

#include <cerrno>
#include <cstdio>
#include <random>
#include <system_error>

namespace glyphery {
namespace {

std::string errno_text(int code) { return std::generic_category().message(code); }

// A short name, so that it fits wherever the target's name fits.
std::filesystem::path temporary_sibling(const std::filesystem::path& target) {
  // One generator per thread needs no lock and is seeded only once.
  static thread_local std::mt19937_64 random{std::random_device{}()};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string name = ".glyphery-";
  std::uint64_t bits = random();
  // Sixteen digits of four bits use up all 64 bits, lowest first: 0x2F gives "f2" and then
  // fourteen zeros.
  for (int i = 0; i < 16; ++i, bits >>= 4) name.push_back(kHex[bits & 0xF]);
  name += ".part";
  return target.parent_path() / name;
}

struct WriteResult {
  bool created = false;
  int failure = 0;  // errno, 0 on success
};

// Creates `path` exclusively and writes all of `bytes`.
WriteResult write_new_file(const std::filesystem::path& path, std::string_view bytes) {
  errno = 0;
  // The "x" makes the open fail on an existing file, so a name in use is never truncated.
  std::FILE* file = std::fopen(path.c_str(), "wbx");
  if (file == nullptr) return {false, errno != 0 ? errno : EIO};
  int failure = 0;
  if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    failure = errno != 0 ? errno : EIO;
  }
  // Buffered bytes may reach the disk only here, so a full disk can first show at the close. An
  // earlier write error is kept.
  if (std::fclose(file) != 0 && failure == 0) failure = errno != 0 ? errno : EIO;
  return {true, failure};
}

}  // namespace

std::optional<std::string> write_file_replacing(const std::filesystem::path& target, std::string_view bytes) {
  std::filesystem::path temporary;
  // Starts as "name taken" so that the loop runs at least once; any other failure ends it.
  WriteResult written{false, EEXIST};
  for (int attempt = 0; attempt < 8 && !written.created && written.failure == EEXIST; ++attempt) {
    temporary = temporary_sibling(target);
    written = write_new_file(temporary, bytes);
  }
  if (written.failure != 0) {
    std::error_code ignored;
    // Without `created` the name may belong to someone else's file, which must stay.
    if (written.created) std::filesystem::remove(temporary, ignored);
    return errno_text(written.failure);
  }
  std::error_code renamed;
  std::filesystem::rename(temporary, target, renamed);
  if (renamed) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return renamed.message();
  }
  return std::nullopt;
}

}  // namespace glyphery
