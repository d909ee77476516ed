#include "core/shell/summon_shortcut.h"

#include <array>
#include <cctype>
#include <utility>

namespace glyphery {

namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kNamedKeys{{
    {"Space", "space"},
    {"Period", "period"},
    {"Comma", "comma"},
    {"Semicolon", "semicolon"},
    {"Slash", "slash"},
    {"Backslash", "backslash"},
    {"Apostrophe", "apostrophe"},
    {"Grave", "grave"},
    {"Minus", "minus"},
    {"Equal", "equal"},
    {"BracketLeft", "bracketleft"},
    {"BracketRight", "bracketright"},
}};

std::optional<std::string> keysym_of(std::string_view key) {
  if (key.size() == 1 && std::isupper(static_cast<unsigned char>(key[0])))
    return std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(key[0]))));
  if (key.size() == 1 && std::isdigit(static_cast<unsigned char>(key[0]))) return std::string(key);
  if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F') {
    int number = 0;
    for (const char c : key.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
      number = number * 10 + (c - '0');
    }
    if (number >= 1 && number <= 12 && key[1] != '0') return std::string(key);
    return std::nullopt;
  }
  for (const auto& [name, keysym] : kNamedKeys)
    if (key == name) return std::string(keysym);
  return std::nullopt;
}

}  // namespace

std::optional<SummonShortcut> parse_summon_shortcut(std::string_view text) {
  SummonShortcut shortcut;
  while (true) {
    const auto plus = text.find('+');
    if (plus == std::string_view::npos) break;
    const std::string_view part = text.substr(0, plus);
    bool* flag = part == "Super"   ? &shortcut.super
                 : part == "Ctrl"  ? &shortcut.ctrl
                 : part == "Alt"   ? &shortcut.alt
                 : part == "Shift" ? &shortcut.shift
                                   : nullptr;
    if (!flag || *flag) return std::nullopt;
    *flag = true;
    text.remove_prefix(plus + 1);
  }
  auto keysym = keysym_of(text);
  if (!keysym || !(shortcut.super || shortcut.ctrl || shortcut.alt)) return std::nullopt;
  shortcut.keysym = std::move(*keysym);
  return shortcut;
}

}  // namespace glyphery
