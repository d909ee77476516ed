// What the GTK backend does through X11 itself, where GDK has no call for it: the time of the X
// server (so that showing the window on another start's request counts as the user's action), the
// summon shortcut as a passive key grab on the root window, the window that was active before the
// summon, and handing the focus back to it with the paste keys (XTest). Off X11 (Wayland) each
// says it cannot, and the page says so in the settings.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "core/shell/summon_shortcut.h"

namespace glyphery::platform {

bool is_x11_display(GdkDisplay* display);

// The X server's current time for `window`'s surface; GDK_CURRENT_TIME off X11.
std::uint32_t x11_server_time(GtkWindow* window);

// Whether `window` is the active one: on X11 as the window manager names it (_NET_ACTIVE_WINDOW;
// GTK's own notion lags under some window managers), else as GTK knows it.
bool window_is_active(GtkWindow* window);

// The window the window manager names active (_NET_ACTIVE_WINDOW), unless it is `own`; none off
// X11 or when there is none.
std::optional<std::uint64_t> x11_active_window_other_than(GtkWindow* own);

// The summon shortcut, grabbed on the root window of the default display (with and without Caps
// Lock and Num Lock, which must not stop it). `pressed` runs on the main thread at each press.
class X11SummonKey {
 public:
  explicit X11SummonKey(std::function<void()> pressed);
  ~X11SummonKey();
  X11SummonKey(const X11SummonKey&) = delete;
  X11SummonKey& operator=(const X11SummonKey&) = delete;

  // Grabs `shortcut` instead of the one held; none releases it. False when another client holds
  // it (or not on X11).
  bool grab(const std::optional<SummonShortcut>& shortcut);

  // GDK's X event hook; public for the signal's C callback.
  bool on_event(void* xevent);

 private:
  void release();

  std::function<void()> pressed_;
  GdkDisplay* display_ = nullptr;
  unsigned keycode_ = 0;
  unsigned modifiers_ = 0;
  unsigned ignored_ = 0;  // Caps Lock, Num Lock
  gulong handler_ = 0;
};

// Gives the focus to `target` (hiding nothing itself), waits until the window manager has made it
// active, sends Ctrl+V through XTest and then waits until some client asks for the clipboard (or a
// short limit). `done` runs once on the main thread: true once the keys were sent.
void x11_paste_into(std::uint64_t target, std::function<void(bool sent)> done);

}  // namespace glyphery::platform
