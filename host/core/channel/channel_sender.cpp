#include "core/channel/channel_sender.h"

#include <optional>
#include <string>

#include <curl/curl.h>

#include "core/url/curl_url.h"

namespace glyphery {
namespace {

struct Origin {
  std::string scheme;
  std::string host;
};

std::string ascii_lowercase(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool has_part(Curl_URL* url, CURLUPart part) {
  char* value = nullptr;
  const CURLUcode code = curl_url_get(url, part, &value, 0);
  curl_free(value);
  return code == CURLUE_OK;
}

// The engine reports normalised addresses: anything with spaces, controls or an authority beyond
// a plain host is not the interface and is not cleaned up here.
std::optional<Origin> origin_of(std::string_view uri) {
  const std::string input(uri);
  if (input.find('\0') != std::string::npos) return std::nullopt;
  CurlUrlHandle url(curl_url());
  if (!url || curl_url_set(url.get(), CURLUPART_URL, input.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  if (has_part(url.get(), CURLUPART_PORT) || has_part(url.get(), CURLUPART_USER) ||
      has_part(url.get(), CURLUPART_PASSWORD) || has_part(url.get(), CURLUPART_OPTIONS)) {
    return std::nullopt;
  }
  auto scheme = url_part(url.get(), CURLUPART_SCHEME);
  auto host = url_part(url.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return std::nullopt;
  Origin origin{ascii_lowercase(std::move(*scheme)), ascii_lowercase(std::move(*host))};
  // libcurl forgives forms a browser reads differently ("glyphery:///app" has no host there): the
  // address must spell out the origin it parsed to, up to the path, query or fragment.
  const std::string spelled = origin.scheme + "://" + origin.host;
  const std::string lowered = ascii_lowercase(input.substr(0, spelled.size() + 1));
  if (!lowered.starts_with(spelled)) return std::nullopt;
  if (lowered.size() > spelled.size() && std::string_view("/?#").find(lowered.back()) == std::string_view::npos) {
    return std::nullopt;
  }
  return origin;
}

}  // namespace

bool is_interface_sender(const ChannelSender& sender, std::string_view interface_origin) {
  if (!sender.top_frame) return false;
  const auto from = origin_of(sender.document_uri);
  const auto expected = origin_of(interface_origin);
  return from && expected && from->scheme == expected->scheme && from->host == expected->host;
}

}  // namespace glyphery
