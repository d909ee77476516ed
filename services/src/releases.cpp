/*
 * Turns a releases JSON document into a catalogue and looks platforms up in it. load_releases
 * reads and parses the file, then hands the document to parse_releases, which checks it entry by
 * entry. A failure at either step comes back as an error text without a catalogue, so a
 * half-filled one never leaves.
 */
#include "releases.h"

#include <fstream>

namespace glyphery::services {

using Json = nlohmann::json;

// The pointer refers into the map, so it is valid only while this catalogue lives and keeps the
// entry.
const Release* ReleaseCatalog::find(const std::string& platform) const {
  if (auto found = platforms.find(platform); found != platforms.end()) return &found->second;
  if (auto fallback = platforms.find(fallback_platform); fallback != platforms.end()) return &fallback->second;
  return nullptr;
}

ReleasesLoad parse_releases(const Json& document) {
  if (!document.is_object() || !document.contains("platforms") || !document["platforms"].is_object())
    return {std::nullopt, "releases: \"platforms\" object missing"};
  ReleaseCatalog catalog;
  for (const auto& [name, entry] : document["platforms"].items()) {
    if (!entry.is_object() || !entry.contains("version") || !entry["version"].is_string())
      return {std::nullopt, "releases: platform \"" + name + "\" lacks a version"};
    Release release;
    release.version_text = entry["version"].get<std::string>();
    auto version = parse_version(release.version_text);
    if (!version) return {std::nullopt, "releases: platform \"" + name + "\" has a malformed version"};
    release.version = *version;
    release.release_notes = entry.value("releaseNotes", "");
    release.download_url = entry.value("downloadUrl", "");
    catalog.platforms.emplace(name, std::move(release));
  }
  catalog.fallback_platform = document.value("fallbackPlatform", "");
  // Checked after the loop, once every listed platform is known. Leaving the fallback out is
  // allowed.
  if (!catalog.fallback_platform.empty() && !catalog.platforms.count(catalog.fallback_platform))
    return {std::nullopt, "releases: fallbackPlatform names no listed platform"};
  return {std::move(catalog), ""};
}

ReleasesLoad load_releases(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {std::nullopt, "cannot read " + file.string()};
  // The false argument turns off parse exceptions; bad syntax yields a discarded value instead.
  const Json document = Json::parse(in, nullptr, false);
  if (document.is_discarded()) return {std::nullopt, "malformed JSON in " + file.string()};
  return parse_releases(document);
}

}  // namespace glyphery::services
