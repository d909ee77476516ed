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
  // worker thread for ever. Zero turns the check off.
  std::chrono::seconds stall_timeout{60};
  // A server that trickles a byte now and then passes the stall check; these bound the
  // connection (name lookup, TCP and TLS handshakes) and the whole transfer, redirects included,
  // so that no download holds a worker for longer.
  std::chrono::milliseconds connect_timeout{15'000};
  std::chrono::milliseconds total_timeout{120'000};
  // When set and raised, the transfer ends with "download_cancelled": at once after
  // wake_transfers(), otherwise at libcurl's next progress check (about once a second at the
  // latest, whatever the network does).
  const std::atomic<bool>* cancelled = nullptr;
  // The longest a wait for the network lasts before the flag is looked at again unwoken.
  std::chrono::milliseconds wait_slice{1000};
};

struct FetchResult {
  std::optional<std::string> error;  // "http_<code>", "response_too_large" or libcurl's description
  std::string body;                  // the whole body when there is no error
};

// Sends GET for `url` with "Accept: */*", following up to 10 redirects, to https addresses only.
// A non-2xx status ends the transfer before its body is read; a body that passes the limit ends
// it as soon as it does.
FetchResult fetch_https(const CurlUrlHandle& url, const FetchLimits& limits);

// Ends every transfer's wait for the network now, so that each checks its cancel flag at once
// instead of at libcurl's next progress check, up to a second later. Any thread.
void wake_transfers();

}  // namespace glyphery
