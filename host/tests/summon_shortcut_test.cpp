#include "core/shell/summon_shortcut.h"

#include <gtest/gtest.h>

#include <string>

#include "core/shell/desktop_settings.h"

namespace glyphery {
namespace {

TEST(SummonShortcut, ReadsTheTextsTheSettingsPageRecords) {
  struct Case {
    const char* text;
    bool super, ctrl, alt, shift;
    const char* keysym;
  };
  for (const Case& c : {
           Case{"Super+Alt+E", true, false, true, false, "e"},
           Case{"Super+Ctrl+Alt+Shift+1", true, true, true, true, "1"},
           Case{"Ctrl+Shift+Space", false, true, false, true, "space"},
           Case{"Alt+F12", false, false, true, false, "F12"},
           Case{"Super+Period", true, false, false, false, "period"},
           Case{"Ctrl+Apostrophe", false, true, false, false, "apostrophe"},
       }) {
    const auto shortcut = parse_summon_shortcut(c.text);
    ASSERT_TRUE(shortcut) << c.text;
    EXPECT_EQ(shortcut->super, c.super) << c.text;
    EXPECT_EQ(shortcut->ctrl, c.ctrl) << c.text;
    EXPECT_EQ(shortcut->alt, c.alt) << c.text;
    EXPECT_EQ(shortcut->shift, c.shift) << c.text;
    EXPECT_EQ(shortcut->keysym, c.keysym) << c.text;
  }
  EXPECT_TRUE(parse_summon_shortcut(kDefaultSummonShortcut));
}

TEST(SummonShortcut, RefusesWhatWouldTakeTypingOrIsNotAKey) {
  for (const char* text : {"", "E", "Shift+E", "Super+", "Super+Alt", "Super+Super+E", "Hyper+E", "Super+e", "Super+F0",
                           "Super+F13", "Super+F01", "Super+Enter", "Super+EE", "+E", "Super++"})
    EXPECT_FALSE(parse_summon_shortcut(text)) << text;
}

}  // namespace
}  // namespace glyphery
