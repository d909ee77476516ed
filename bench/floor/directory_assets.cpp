// The floor program's asset table: read from the folder named by GLYPHERY_FLOOR_ASSETS before
// main runs, so the pages the benchmark makes from the running interface need no rebuild. Every
// file there is one Brotli stream, served under its path without the ".br".
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/assets/asset_table.h"

namespace glyphery {

namespace {

struct LoadedAsset {
  std::string key;
  std::vector<unsigned char> stored;
};

std::vector<LoadedAsset> load_folder() {
  std::vector<LoadedAsset> loaded;
  const char* folder = std::getenv("GLYPHERY_FLOOR_ASSETS");
  if (folder == nullptr || *folder == '\0') return loaded;
  std::error_code error;
  const std::filesystem::path root(folder);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".br") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string key = "/" + entry.path().lexically_relative(root).generic_string();
    key.resize(key.size() - 3);
    loaded.push_back({std::move(key), {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
  }
  return loaded;
}

const std::vector<LoadedAsset> kLoaded = load_folder();

const std::vector<AssetEntry> kEntries = [] {
  std::vector<AssetEntry> entries;
  entries.reserve(kLoaded.size());
  for (const auto& asset : kLoaded) entries.push_back({asset.key, asset.stored});
  return entries;
}();

}  // namespace

std::span<const AssetEntry> embedded_assets() { return kEntries; }

}  // namespace glyphery
