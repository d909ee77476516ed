// The `download_https_file` command: fetch one file from an allowed image host and save it in
// the user's Downloads folder.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/outcome.h"

namespace glyphery {

inline constexpr std::size_t kMaxDownloadBytes = 8'388'608;

struct DownloadSettings {
  std::vector<std::string> allowed_hosts;  // host names; case does not matter
  // The target folder; nullopt means "downloads_dir_unavailable".
  std::function<std::optional<std::filesystem::path>()> downloads_dir;
  std::optional<std::string> ca_file;  // CA bundle to trust instead of the system's
  std::size_t max_body_bytes = kMaxDownloadBytes;
  std::chrono::seconds stall_timeout{60};
  std::chrono::milliseconds connect_timeout{15'000};  // see FetchLimits
  std::chrono::milliseconds total_timeout{120'000};
};

// The hosts of the animated-emoji and GIF image endpoints this build was made with.
std::vector<std::string> endpoint_download_hosts();

// The endpoint hosts, the XDG Downloads folder and SSL_CERT_FILE (when set) as the CA bundle.
DownloadSettings default_download_settings();

// Succeeds with the full path of the saved file as text, or fails with one error text. The
// Downloads folder is looked up only once the body has been fetched. Raising `cancelled` ends the
// transfer early with "download_cancelled"; nothing is written then.
Outcome download_https_file(std::string_view url, std::string_view filename, const DownloadSettings& settings,
                            const std::atomic<bool>* cancelled = nullptr);

}  // namespace glyphery
