// What the GTK backend does through X11 itself, where GDK has no call for it: the time of the X
// server (so that showing the window on another start's request counts as the user's action), the
// summon shortcut as a passive key grab on the root window, the window that was active before the
// summon, and handing the focus back to it with the paste keys (XTest). Each is a no-op, or says
// it cannot, on another GDK backend (Wayland).
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace glyphery::platform {

bool is_x11_display(GdkDisplay* display);

// The X server's current time for `window`'s surface; GDK_CURRENT_TIME off X11.
std::uint32_t x11_server_time(GtkWindow* window);

}  // namespace glyphery::platform
