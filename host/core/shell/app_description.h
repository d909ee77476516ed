// What the program is and how its window looks: fixed when the program is built.
#pragma once

#include <set>
#include <span>
#include <string>

#include "core/assets/asset_table.h"
#include "program_version.h"

namespace glyphery {

struct AppIdentity {
  std::string name = "Glyphery";
  std::string version = glyphery::version::kText;
  std::string identifier = "com.quorvel.glyphery";
};

struct WindowDescription {
  std::string label = "main";
  std::string title = "Glyphery";
  int width = 1120;
  int height = 760;
  int min_width = 420;
  int min_height = 520;
  bool resizable = true;
};

struct AppDescription {
  AppIdentity identity;
  WindowDescription window;
  std::set<std::string, std::less<>> grant;             // shell services the interface may call
  std::set<std::string, std::less<>> refused_services;  // the ones it names as refused
  std::span<const AssetEntry> assets;
  std::string icon_name = "com.quorvel.glyphery";
};

// Shell services of the main window grant: the clipboard's text operations and every store operation.
const std::set<std::string, std::less<>>& main_window_grant();
// Shell services the main window grant refuses by name (clipboard images and HTML, windows, web
// views, files, processes): a call is answered as not granted rather than as unknown. None of
// them is provided.
const std::set<std::string, std::less<>>& main_window_refusals();

AppDescription build_app_description(std::span<const AssetEntry> assets);

// True when `uri` is a document of `origin` (scheme://host[:port], no trailing slash): the origin
// itself or a path below it, never a longer host that merely starts the same.
bool is_uri_of_origin(std::string_view uri, std::string_view origin);

}  // namespace glyphery
