#include "core/shell/window_presence.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace glyphery {
namespace {

// A window and its page as the backend would report them, recording what it is asked to do; the
// page answers every flush at once.
struct FakeDesktop {
  bool keep_running = false;
  bool shown = true;
  bool active = true;
  bool reachable = true;
  std::vector<std::string> calls;
  CloseHandshake close;
  WindowPresence presence{close, [this] {
                            DesktopSettings settings;
                            settings.keep_running = keep_running;
                            return settings;
                          }};

  FakeDesktop() {
    close.attach({
        .ask_page =
            [this] {
              calls.emplace_back("flush");
              close.page_flushed();
            },
        .start_timer = [](std::chrono::milliseconds, const std::function<void()>&) {},
        .close_window = [this] { calls.emplace_back("close"); },
        .hide_window =
            [this] {
              calls.emplace_back("hide");
              shown = false;
            },
    });
    presence.attach({
        .show =
            [this] {
              calls.emplace_back("show");
              shown = true;
            },
        .shown = [this] { return shown; },
        .active = [this] { return shown && active; },
        .page_can_answer = [] { return true; },
        .reachable = [this] { return reachable; },
    });
  }
};

using Calls = std::vector<std::string>;

TEST(WindowPresence, CloseEndsTheProgramUnlessKeepRunningIsOnAndTheCopyCanBeReached) {
  struct Case {
    bool keep_running;
    bool reachable;
    Calls calls;
  };
  for (const Case& c : {Case{false, true, {"flush", "close"}}, Case{true, true, {"flush", "hide"}},
                        Case{true, false, {"flush", "close"}}}) {
    FakeDesktop desktop;
    desktop.keep_running = c.keep_running;
    desktop.reachable = c.reachable;
    desktop.presence.close_requested();
    EXPECT_EQ(desktop.calls, c.calls) << "keep_running " << c.keep_running << ", reachable " << c.reachable;
  }
}

TEST(WindowPresence, AnotherStartIsTakenOnlyWithKeepRunningExceptQuit) {
  FakeDesktop off;
  EXPECT_FALSE(off.presence.command(InstanceCommand::show));
  EXPECT_FALSE(off.presence.command(InstanceCommand::toggle));
  EXPECT_TRUE(off.calls.empty());
  EXPECT_TRUE(off.presence.command(InstanceCommand::quit));
  EXPECT_EQ(off.calls, (Calls{"flush", "close"}));

  FakeDesktop on;
  on.keep_running = true;
  on.presence.close_requested();
  EXPECT_TRUE(on.presence.command(InstanceCommand::show));
  EXPECT_TRUE(on.presence.command(InstanceCommand::toggle));  // shown: hides
  EXPECT_TRUE(on.presence.command(InstanceCommand::toggle));  // hidden: shows
  EXPECT_EQ(on.calls, (Calls{"flush", "hide", "show", "flush", "hide", "show"}));
  // The page's quit flushes and ends the program, keepRunning or not.
  on.presence.quit_requested();
  EXPECT_EQ(on.calls.back(), "close");
}

TEST(WindowPresence, ToggleRaisesAWindowBehindAnotherInsteadOfHidingIt) {
  FakeDesktop desktop;
  desktop.keep_running = true;
  desktop.active = false;
  desktop.presence.toggle();
  EXPECT_EQ(desktop.calls, (Calls{"show"}));
  desktop.active = true;
  desktop.presence.toggle();
  EXPECT_EQ(desktop.calls, (Calls{"show", "flush", "hide"}));
}

TEST(WindowPresence, ThePageHidesTheWindowOnlyWhereItCouldComeBack) {
  FakeDesktop off;
  EXPECT_FALSE(off.presence.hide_requested());
  EXPECT_TRUE(off.calls.empty());

  FakeDesktop unreachable;
  unreachable.keep_running = true;
  unreachable.reachable = false;
  EXPECT_FALSE(unreachable.presence.hide_requested());
  unreachable.presence.toggle();  // the shortcut cannot hide it either
  EXPECT_TRUE(unreachable.calls.empty());

  FakeDesktop on;
  on.keep_running = true;
  EXPECT_TRUE(on.presence.hide_requested());
  EXPECT_TRUE(on.presence.hide_requested());  // already hidden: nothing more
  EXPECT_EQ(on.calls, (Calls{"flush", "hide"}));
}

}  // namespace
}  // namespace glyphery
