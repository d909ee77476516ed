// The summon shortcut's text as the settings page stores it ("Super+Alt+E": modifiers, then one
// key named after its place on a US keyboard) and what a backend grabs for it: the modifiers and
// the key's X keysym name. Platform-free so that every backend reads the text the same way.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace glyphery {

struct SummonShortcut {
  bool super = false;
  bool ctrl = false;
  bool alt = false;
  bool shift = false;
  std::string keysym;  // "e", "1", "F5", "space", "period"…
};

// None for an empty or malformed text, an unknown key, a repeated modifier, or one without Super,
// Ctrl or Alt (a plain or shifted key would be taken from every window's typing).
std::optional<SummonShortcut> parse_summon_shortcut(std::string_view text);

}  // namespace glyphery
