// One HTTPS GET with libcurl, its own easy handle each time, the body kept in memory.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

#include "core/downloads/download_url.h"

namespace glyphery {

struct FetchLimits {
  std::size_t max_body_bytes;          // a body of exactly this length is accepted
  std::optional<std::string> ca_file;  // CA bundle to trust instead of the system's
  // A transfer that moves no byte for this long is dropped, so a stalled server cannot hold a
  // worker thread for ever.
  std::chrono::seconds stall_timeout{60};
  // When set and raised, the transfer ends at libcurl's next progress check (about once a
  // second at the latest, whatever the network does) with "download_cancelled".
  const std::atomic<bool>* cancelled = nullptr;
};

struct FetchResult {
  std::optional<std::string> error;  // "http_<code>", "response_too_large" or libcurl's description
  std::string body;                  // the whole body when there is no error
};

// Sends GET for `url` with "Accept: */*", following up to 10 redirects, to https addresses only.
// A non-2xx status ends the transfer before its body is read; a body that passes the limit ends
// it as soon as it does.
FetchResult fetch_https(const CurlUrlHandle& url, const FetchLimits& limits);

}  // namespace glyphery
