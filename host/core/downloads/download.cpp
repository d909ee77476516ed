/*
 * Runs a download from address to saved file: check the URL, fetch the body into memory, find the
 * folder, then write. The first step to fail ends the run with its error text, so the disk is not
 * touched until the whole body has arrived.
 */
#include "core/downloads/download.h"

#include <cstdlib>
#include <system_error>
#include <variant>

#include "core/downloads/download_fetch.h"
#include "core/downloads/download_save.h"
#include "core/downloads/download_url.h"
#include "core/downloads/downloads_dir.h"
#include "core/downloads/file_name.h"
#include "core/utf8_path.h"
#include "endpoints.h"

namespace glyphery {

std::vector<std::string> endpoint_download_hosts() {
  std::vector<std::string> hosts;
  for (const char* base : {endpoints::kAnimatedEmojiHost, endpoints::kGifImageHost}) {
    // An endpoint that does not parse is left out; with no hosts at all, every download is
    // refused.
    if (auto host = host_of_url(base)) hosts.push_back(std::move(*host));
  }
  return hosts;
}

DownloadSettings default_download_settings() {
  DownloadSettings settings;
  settings.allowed_hosts = endpoint_download_hosts();
  // The function itself is stored, so the folder is looked up anew for each download.
  settings.downloads_dir = current_downloads_dir;
  // A variable set to nothing counts as unset.
  if (const char* bundle = std::getenv("SSL_CERT_FILE"); bundle != nullptr && *bundle != '\0') {
    settings.ca_file = bundle;
  }
  return settings;
}

Outcome download_https_file(std::string_view url, std::string_view filename, const DownloadSettings& settings,
                            const std::atomic<bool>* cancelled) {
  auto parsed = parse_download_url(url, settings.allowed_hosts);
  if (auto* error = std::get_if<std::string>(&parsed)) return Outcome::failure(*error);

  FetchResult fetched = fetch_https(std::get<CurlUrlHandle>(parsed),
                                    FetchLimits{settings.max_body_bytes, settings.ca_file, settings.stall_timeout,
                                                settings.connect_timeout, settings.total_timeout, cancelled});
  if (fetched.error) return Outcome::failure(*fetched.error);

  // Catches a flag raised just as the fetch succeeded. From here on cancellation is not looked at
  // again, and the save runs to its end.
  if (cancelled && cancelled->load()) return Outcome::failure("download_cancelled");

  // Calling an empty std::function would throw, so an unset one is treated as no folder.
  const std::optional<std::filesystem::path> folder = settings.downloads_dir ? settings.downloads_dir() : std::nullopt;
  if (!folder) return Outcome::failure("downloads_dir_unavailable");

  std::error_code created;
  // A folder that already exists is no error here.
  std::filesystem::create_directories(*folder, created);
  if (created) return Outcome::failure(created.message());

  const std::filesystem::path target = *folder / clean_download_file_name(filename);
  if (auto failed = write_file_replacing(target, fetched.body)) return Outcome::failure(*failed);
  return Outcome::success(utf8_of(target));
}

}  // namespace glyphery
