// libcurl's URL parser, shared by every address check of the host: an owning handle and the
// reading of one part.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <curl/curl.h>

namespace glyphery {

struct CurlUrlDeleter {
  void operator()(Curl_URL* url) const;
};
using CurlUrlHandle = std::unique_ptr<Curl_URL, CurlUrlDeleter>;

// The part as libcurl gives it; nullopt when the URL has none.
std::optional<std::string> url_part(Curl_URL* url, CURLUPart part);

}  // namespace glyphery
