// Whether the window is on screen, and what closing it means. With the keepRunning setting off,
// a close ends the program as it always has; with it on, a close hides the window (after the same
// flush as a close) and the program waits for the next start, `--toggle` or the summon shortcut
// to show it again. A hidden window must be reachable: when no listener could be set up for later
// starts, a close still closes.
//
// Platform-free: the backend supplies the hooks and feeds in the requests; everything runs on the
// window's thread. The settings are read from the store each time, so a change the page made is
// honoured at once.
#pragma once

#include <functional>
#include <utility>

#include "core/shell/close_handshake.h"
#include "core/shell/desktop_settings.h"
#include "core/shell/instance_command.h"

namespace glyphery {

// The DOM event the host dispatches on the page's window each time the window is shown again.
inline constexpr const char* kWindowShownEvent = "glyphery-window-shown";

class WindowPresence {
 public:
  struct Hooks {
    std::function<void()> show;             // on screen, raised and focused; the page is told
    std::function<bool()> shown;            // whether the window is on screen now
    std::function<bool()> active;           // whether it is on screen and has the focus
    std::function<bool()> page_can_answer;  // the interface is there to flush before a close or hide
    std::function<bool()> reachable;        // a later start (or the shortcut) can reach this copy
  };

  WindowPresence(CloseHandshake& close, std::function<DesktopSettings()> settings)
      : close_(close), settings_(std::move(settings)) {}

  void attach(Hooks hooks) { hooks_ = std::move(hooks); }

  DesktopSettings settings() const { return settings_ ? settings_() : DesktopSettings{}; }

  // The title bar, the window manager, the page's window.close(): a hide when keepRunning is on
  // and this copy can be reached again, else the close.
  void close_requested();
  // The page asks to leave the screen (Escape on an empty search box); false, and nothing done,
  // unless keepRunning is on and this copy can be reached again.
  bool hide_requested();
  // The page's quit, or `--quit` from another start: the close, whatever the setting.
  void quit_requested();
  // The summon shortcut and `--toggle`: hides the active window; shows (raises and focuses) one
  // that is hidden or behind another.
  void toggle();
  // A request from another start; whether this copy took it. With keepRunning off only `quit` is
  // taken: the other start then runs as a process of its own.
  bool command(InstanceCommand command);

 private:
  bool can_hide() const;
  // Without the hook (a backend that has no hide) the close handshake's own hooks decide.
  bool page_can_answer() const { return !hooks_.page_can_answer || hooks_.page_can_answer(); }
  bool shown() const { return hooks_.shown && hooks_.shown(); }
  void show() const {
    if (hooks_.show) hooks_.show();
  }

  CloseHandshake& close_;
  std::function<DesktopSettings()> settings_;
  Hooks hooks_;
};

}  // namespace glyphery
