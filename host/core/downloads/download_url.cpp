/*
 * Decides whether an address may be downloaded, using libcurl's own URL parser. The input is
 * cleaned, parsed into a handle, and its scheme and host are compared in lower case; the same
 * handle is returned for the transfer. `host_of_url` shares the parsing, so allowed hosts and
 * requested ones are read alike.
 */
#include "core/downloads/download_url.h"

#include <algorithm>

#include <curl/curl.h>

namespace glyphery {
namespace {

// Unlike std::tolower, this does not depend on the locale and leaves non-ASCII bytes alone.
char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
  return out;
}

// Where char is signed, bytes from 0x80 up would be negative and pass as controls without the
// cast.
bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }

// The URL standard's input clean-up before parsing.
std::string strip_url_input(std::string_view url) {
  while (!url.empty() && is_c0_control_or_space(url.front())) url.remove_prefix(1);
  while (!url.empty() && is_c0_control_or_space(url.back())) url.remove_suffix(1);
  std::string out;
  out.reserve(url.size());
  for (char c : url) {
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  }
  return out;
}

// Any scheme parses, so that a foreign one is reported as unsupported rather than invalid.
std::optional<CurlUrlHandle> parse_absolute(std::string_view url) {
  CurlUrlHandle handle(curl_url());
  if (!handle) return std::nullopt;
  const std::string input = strip_url_input(url);
  // libcurl reads a C string and would stop at the NUL, silently checking only the front of the
  // address.
  if (input.find('\0') != std::string::npos) return std::nullopt;
  // No default scheme is requested, so "example.org/a.gif" fails to parse instead of being
  // completed.
  if (curl_url_set(handle.get(), CURLUPART_URL, input.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  return handle;
}

}  // namespace

std::variant<CurlUrlHandle, std::string> parse_download_url(std::string_view url,
                                                            const std::vector<std::string>& allowed_hosts) {
  std::optional<CurlUrlHandle> parsed = parse_absolute(url);
  if (!parsed) return std::string("invalid_url");
  CurlUrlHandle handle = std::move(*parsed);

  const std::optional<std::string> scheme = url_part(handle.get(), CURLUPART_SCHEME);
  const std::optional<std::string> host = url_part(handle.get(), CURLUPART_HOST);
  if (!scheme || !host || ascii_lowercase(*scheme) != "https") return std::string("unsupported_url");
  // libcurl keeps the host's case; a host with anything but ASCII never equals an allowed one.
  const std::string normalised_host = ascii_lowercase(*host);
  // The whole host must match: allowing "example.org" does not allow "img.example.org".
  const bool allowed = std::any_of(allowed_hosts.begin(), allowed_hosts.end(), [&](const std::string& candidate) {
    return !candidate.empty() && ascii_lowercase(candidate) == normalised_host;
  });
  if (!allowed) return std::string("unsupported_url");
  return handle;
}

std::optional<std::string> host_of_url(std::string_view url) {
  std::optional<CurlUrlHandle> parsed = parse_absolute(url);
  if (!parsed) return std::nullopt;
  std::optional<std::string> host = url_part(parsed->get(), CURLUPART_HOST);
  if (!host) return std::nullopt;
  return ascii_lowercase(*host);
}

}  // namespace glyphery
