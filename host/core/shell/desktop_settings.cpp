#include "core/shell/desktop_settings.h"

namespace glyphery {

namespace {

bool flag(const StoreValue& contents, std::string_view key, bool fallback) {
  const auto it = contents.find(key);
  return it != contents.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

}  // namespace

DesktopSettings desktop_settings_of(const StoreValue& contents) {
  DesktopSettings settings;
  if (!contents.is_object()) return settings;
  settings.keep_running = flag(contents, kKeepRunningKey, settings.keep_running);
  settings.paste_back = flag(contents, kPasteBackKey, settings.paste_back);
  settings.restore_clipboard = flag(contents, kRestoreClipboardKey, settings.restore_clipboard);
  if (const auto it = contents.find(kSummonShortcutKey); it != contents.end() && it->is_string())
    settings.summon_shortcut = it->get<std::string>();
  return settings;
}

}  // namespace glyphery
