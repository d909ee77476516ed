#include "platform/win32/win32_hotkey.h"

#include <array>
#include <string_view>
#include <utility>

namespace glyphery::platform {
namespace {

constexpr std::array<std::pair<std::string_view, UINT>, 12> kNamedKeys{{
    {"space", VK_SPACE},
    {"period", VK_OEM_PERIOD},
    {"comma", VK_OEM_COMMA},
    {"semicolon", VK_OEM_1},
    {"slash", VK_OEM_2},
    {"backslash", VK_OEM_5},
    {"apostrophe", VK_OEM_7},
    {"grave", VK_OEM_3},
    {"minus", VK_OEM_MINUS},
    {"equal", VK_OEM_PLUS},
    {"bracketleft", VK_OEM_4},
    {"bracketright", VK_OEM_6},
}};

std::optional<UINT> virtual_key_of(std::string_view keysym) {
  if (keysym.size() == 1 && keysym[0] >= 'a' && keysym[0] <= 'z') return static_cast<UINT>(keysym[0] - 'a' + 'A');
  if (keysym.size() == 1 && keysym[0] >= '0' && keysym[0] <= '9') return static_cast<UINT>(keysym[0]);
  if (keysym.size() >= 2 && keysym.size() <= 3 && keysym[0] == 'F') {
    UINT number = 0;
    for (const char c : keysym.substr(1)) {
      if (c < '0' || c > '9') return std::nullopt;
      number = number * 10 + static_cast<UINT>(c - '0');
    }
    if (number >= 1 && number <= 12) return VK_F1 + number - 1;
    return std::nullopt;
  }
  for (const auto& [name, key] : kNamedKeys)
    if (keysym == name) return key;
  return std::nullopt;
}

}  // namespace

std::optional<Hotkey> hotkey_of(const SummonShortcut& shortcut) {
  const auto key = virtual_key_of(shortcut.keysym);
  if (!key) return std::nullopt;
  UINT modifiers = MOD_NOREPEAT;
  if (shortcut.super) modifiers |= MOD_WIN;
  if (shortcut.ctrl) modifiers |= MOD_CONTROL;
  if (shortcut.alt) modifiers |= MOD_ALT;
  if (shortcut.shift) modifiers |= MOD_SHIFT;
  return Hotkey{modifiers, *key};
}

void SummonHotkey::release() {
  if (registered_) UnregisterHotKey(window_, kSummonHotkeyId);
  registered_ = false;
}

bool SummonHotkey::take(const std::optional<SummonShortcut>& shortcut) {
  release();
  const auto hotkey = shortcut ? hotkey_of(*shortcut) : std::nullopt;
  if (!hotkey || window_ == nullptr) return false;
  registered_ = RegisterHotKey(window_, kSummonHotkeyId, hotkey->modifiers, hotkey->key) != FALSE;
  return registered_;
}

}  // namespace glyphery::platform
