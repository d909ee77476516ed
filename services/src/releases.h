// The releases file: the newest version per platform with its notes and download address.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "version.h"

namespace glyphery::services {

struct Release {
  std::string version_text;
  Version version;
  std::string release_notes;
  std::string download_url;
};

struct ReleaseCatalog {
  std::map<std::string, Release> platforms;
  // Serves platform names the file does not list (the interface sends "desktop" on Linux).
  std::string fallback_platform;

  const Release* find(const std::string& platform) const;
};

struct ReleasesLoad {
  std::optional<ReleaseCatalog> catalog;
  std::string error;
};

// {"fallbackPlatform": "linux", "platforms": {"linux": {"version": "0.1.1", "releaseNotes": "…",
//  "downloadUrl": "https://…"}, …}}
ReleasesLoad parse_releases(const nlohmann::json& document);
ReleasesLoad load_releases(const std::filesystem::path& file);

}  // namespace glyphery::services
