// The settings the host itself acts on, as the interface stores them in the store file
// (camelCase keys): whether closing the window keeps the program running, the summon shortcut,
// and pasting into the window the summon came from. A missing or malformed value gives its default.
#pragma once

#include <string>
#include <string_view>

#include "core/store/store_format.h"

namespace glyphery {

inline constexpr std::string_view kStoreFileName = "glyphery-store.json";

inline constexpr std::string_view kKeepRunningKey = "keepRunning";
inline constexpr std::string_view kSummonShortcutKey = "summonShortcut";
inline constexpr std::string_view kPasteBackKey = "pasteBack";
inline constexpr std::string_view kRestoreClipboardKey = "restoreClipboard";

// Super+Alt+E: none of GNOME, KDE Plasma and Windows binds it, and it holds no AltGr (Ctrl+Alt),
// which types letters on many layouts (Polish AltGr+E is ę).
inline constexpr std::string_view kDefaultSummonShortcut = "Super+Alt+E";

struct DesktopSettings {
  bool keep_running = false;
  std::string summon_shortcut{kDefaultSummonShortcut};  // empty: none
  bool paste_back = false;
  bool restore_clipboard = false;
};

// `contents`: the store's whole JSON object (anything else gives the defaults).
DesktopSettings desktop_settings_of(const StoreValue& contents);

}  // namespace glyphery
