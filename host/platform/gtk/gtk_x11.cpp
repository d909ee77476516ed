#include "platform/gtk/gtk_x11.h"

#include <gdk/x11/gdkx.h>

namespace glyphery::platform {

bool is_x11_display(GdkDisplay* display) { return display && GDK_IS_X11_DISPLAY(display); }

std::uint32_t x11_server_time(GtkWindow* window) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (!surface || !GDK_IS_X11_SURFACE(surface)) return GDK_CURRENT_TIME;
  return gdk_x11_get_server_time(surface);
}

}  // namespace glyphery::platform
