// The file-name cleaning of downloads: the result is always one non-empty name made only of the
// kept characters, so it can never name another folder, and cleaning it again changes nothing.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/downloads/file_name.h"
#include "fuzz_check.h"

namespace {

bool is_kept(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view requested(reinterpret_cast<const char*>(data), size);
  const std::string cleaned = glyphery::clean_download_file_name(requested);

  FUZZ_CHECK(!cleaned.empty());
  for (char c : cleaned) FUZZ_CHECK(is_kept(c));
  // One output byte per input character at most, or the fallback name.
  FUZZ_CHECK(cleaned.size() <= size || cleaned == glyphery::kFallbackDownloadFileName);
  FUZZ_CHECK(glyphery::clean_download_file_name(cleaned) == cleaned);

  // Joined to the Downloads folder it is a direct child of it ("." and ".." are no file names;
  // writing to them fails, see the download tests).
  const std::filesystem::path folder = "/home/user/Downloads";
  const std::filesystem::path target = folder / cleaned;
  FUZZ_CHECK(target.parent_path() == folder);
  FUZZ_CHECK(target.filename() == cleaned);
  return 0;
}
