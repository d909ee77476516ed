/*
 * Frees libcurl URL handles and copies single parts out of them.
 */
#include "core/url/curl_url.h"

namespace glyphery {

void CurlUrlDeleter::operator()(Curl_URL* url) const { curl_url_cleanup(url); }

std::optional<std::string> url_part(Curl_URL* url, CURLUPart part) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, 0) != CURLUE_OK || value == nullptr) return std::nullopt;
  std::string text(value);
  // libcurl allocated the value, so it is released with curl_free once copied.
  curl_free(value);
  return text;
}

}  // namespace glyphery
