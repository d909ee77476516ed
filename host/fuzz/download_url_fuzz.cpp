// The address check of `download_https_file`: whatever the page sends, an address that passes
// must be an https address whose host is one of the allowed ones, and the handle that passed is
// the one fetched, so its host is checked again here straight from libcurl.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include <curl/curl.h>

#include "core/downloads/download.h"
#include "core/downloads/download_url.h"
#include "fuzz_check.h"

namespace {

std::string part_of(Curl_URL* url, CURLUPart part) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, 0) != CURLUE_OK || value == nullptr) return {};
  std::string text(value);
  curl_free(value);
  return text;
}

std::string lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::vector<std::string> allowed = [] {
    std::vector<std::string> hosts = glyphery::endpoint_download_hosts();
    hosts.emplace_back("127.0.0.1");
    return hosts;
  }();
  const std::string_view url(reinterpret_cast<const char*>(data), size);

  auto parsed = glyphery::parse_download_url(url, allowed);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    FUZZ_CHECK(*error == "invalid_url" || *error == "unsupported_url");
  } else {
    Curl_URL* handle = std::get<glyphery::CurlUrlHandle>(parsed).get();
    FUZZ_CHECK(handle != nullptr);
    FUZZ_CHECK(lower(part_of(handle, CURLUPART_SCHEME)) == "https");
    const std::string host = lower(part_of(handle, CURLUPART_HOST));
    bool host_allowed = false;
    for (const std::string& candidate : allowed) host_allowed = host_allowed || lower(candidate) == host;
    FUZZ_CHECK(host_allowed);
    // The full address libcurl will send, read back and parsed afresh, names the same host.
    const std::string full = part_of(handle, CURLUPART_URL);
    FUZZ_CHECK(!full.empty());
    FUZZ_CHECK(glyphery::host_of_url(full) == host);
  }
  (void)glyphery::host_of_url(url);
  return 0;
}
