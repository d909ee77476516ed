// The summon shortcut on Windows: the stored text (core/shell/summon_shortcut.h) as RegisterHotKey's
// modifiers and virtual key, and the registration on the main window, whose WM_HOTKEY then names it.
#pragma once

#include <windows.h>

#include <optional>

#include "core/shell/summon_shortcut.h"

namespace glyphery::platform {

struct Hotkey {
  UINT modifiers = 0;  // MOD_WIN, MOD_CONTROL, MOD_ALT, MOD_SHIFT, and MOD_NOREPEAT: holding the keys toggles once
  UINT key = 0;        // the virtual key: 'E', '1', VK_F5, VK_SPACE, VK_OEM_PERIOD…
  bool operator==(const Hotkey&) const = default;
};

// None for a key the table does not know. The punctuation keys are the US layout's virtual keys,
// as the shortcut names keys after their place on a US keyboard.
std::optional<Hotkey> hotkey_of(const SummonShortcut& shortcut);

// WM_HOTKEY's id for the summon shortcut.
inline constexpr int kSummonHotkeyId = 1;

// The registration on `window`: at most one at a time. The destructor releases it.
class SummonHotkey {
 public:
  explicit SummonHotkey(HWND window) : window_(window) {}
  ~SummonHotkey() { release(); }
  SummonHotkey(const SummonHotkey&) = delete;
  SummonHotkey& operator=(const SummonHotkey&) = delete;

  // Registers `shortcut` instead of the one held; none releases it. False when another program
  // holds the combination (ERROR_HOTKEY_ALREADY_REGISTERED) or the key is unknown.
  bool take(const std::optional<SummonShortcut>& shortcut);

 private:
  void release();

  HWND window_;
  bool registered_ = false;
};

}  // namespace glyphery::platform
