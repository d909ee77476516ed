/*
 * Supplies the fixed lists of granted and refused services, assembles them with the assets into
 * the application description, and decides whether an address belongs to an origin.
 */
#include "core/shell/app_description.h"

#include <stdexcept>

namespace glyphery {

const std::set<std::string, std::less<>>& main_window_grant() {
  // Built once on first use; std::less<> allows lookup by string_view without creating a string.
  static const std::set<std::string, std::less<>> grant = {
      "clipboard_read_text", "clipboard_write_text", "store_load",   "store_get_store", "store_set",  "store_get",
      "store_has",           "store_delete",         "store_clear",  "store_reset",     "store_keys", "store_values",
      "store_entries",       "store_length",         "store_reload", "store_save",
  };
  return grant;
}

const std::set<std::string, std::less<>>& main_window_refusals() {
  static const std::set<std::string, std::less<>> refused = {
      "clipboard_read_image", "clipboard_write_image", "clipboard_write_html", "window_create",
      "window_close",         "window_set_size",       "webview_create",       "fs_read_file",
      "fs_write_file",        "process_spawn",         "shell_execute",
  };
  return refused;
}

AppDescription build_app_description(std::span<const AssetEntry> assets) {
  AppDescription description;
  description.grant = main_window_grant();
  description.refused_services = main_window_refusals();
  // Only a view is stored, so the caller's entries must outlive the description.
  description.assets = assets;
  bool has_entry_document = false;
  for (const auto& entry : assets) has_entry_document |= entry.key == "/index.html";
  if (!has_entry_document) throw std::runtime_error("the asset table has no entry document");
  return description;
}

bool is_uri_of_origin(std::string_view uri, std::string_view origin) {
  return uri.substr(0, origin.size()) == origin && (uri.size() == origin.size() || uri[origin.size()] == '/');
}

}  // namespace glyphery
