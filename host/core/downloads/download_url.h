// Parsing and checking a download address. The parsed handle is what the transfer is sent from,
// so the address that was checked is the address that is fetched.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/url/curl_url.h"

namespace glyphery {

// Parses `url` as an absolute URL (leading and trailing C0 controls and spaces dropped, tabs and
// line breaks removed, as browsers do) and requires the scheme "https" and a host equal to one of
// `allowed_hosts` without regard to ASCII case. Port, credentials, path and query are not examined.
// Fails with "invalid_url" or "unsupported_url".
std::variant<CurlUrlHandle, std::string> parse_download_url(std::string_view url,
                                                            const std::vector<std::string>& allowed_hosts);

// The lower-case host name of an absolute URL such as "https://Example.org:8443"; nullopt when it
// does not parse.
std::optional<std::string> host_of_url(std::string_view url);

}  // namespace glyphery
