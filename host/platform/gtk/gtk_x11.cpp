#include "platform/gtk/gtk_x11.h"

#include <gdk/x11/gdkx.h>
// After GDK's: X11's headers define macros (None, Bool, Status) that GDK's must not see.
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <array>
#include <chrono>
#include <memory>
#include <utility>

#include "platform/gtk/gtk_on_demand_library.h"

namespace glyphery::platform {

namespace {

// XTest only for the paste: loaded then, not at every start.
struct XTestCalls {
  decltype(&XTestQueryExtension) query_extension;
  decltype(&XTestFakeKeyEvent) fake_key_event;
};

// The calls, or null when the library cannot be loaded.
const XTestCalls* xtest() {
  static const XTestCalls* const calls = []() -> const XTestCalls* {
    static OnDemandLibrary library(GLYPHERY_LIBXTST_SONAME);
    static XTestCalls loaded{reinterpret_cast<decltype(&XTestQueryExtension)>(library.symbol("XTestQueryExtension")),
                             reinterpret_cast<decltype(&XTestFakeKeyEvent)>(library.symbol("XTestFakeKeyEvent"))};
    return loaded.query_extension && loaded.fake_key_event ? &loaded : nullptr;
  }();
  return calls;
}

Display* xdisplay_of(GdkDisplay* display) {
  return is_x11_display(display) ? gdk_x11_display_get_xdisplay(display) : nullptr;
}

// The modifier bit (Mod1…Mod5) that `keysym` sets in the server's modifier map; 0 when none does.
unsigned modifier_mask_of(Display* xdisplay, KeySym keysym) {
  const KeyCode code = XKeysymToKeycode(xdisplay, keysym);
  if (code == 0) return 0;
  XModifierKeymap* map = XGetModifierMapping(xdisplay);
  unsigned mask = 0;
  for (int modifier = 0; modifier < 8 && mask == 0; ++modifier)
    for (int k = 0; k < map->max_keypermod; ++k)
      if (map->modifiermap[modifier * map->max_keypermod + k] == code) mask = 1u << modifier;
  XFreeModifiermap(map);
  return mask;
}

std::optional<Window> active_window(Display* xdisplay) {
  const Atom property = XInternAtom(xdisplay, "_NET_ACTIVE_WINDOW", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::optional<Window> window;
  if (XGetWindowProperty(xdisplay, DefaultRootWindow(xdisplay), property, 0, 1, False, XA_WINDOW, &type, &format,
                         &count, &after, &data) == Success &&
      data && count == 1 && format == 32) {
    const Window found = *reinterpret_cast<Window*>(data);
    if (found != 0) window = found;
  }
  if (data) XFree(data);
  return window;
}

gboolean on_x_event(GdkX11Display*, gpointer xevent, gpointer data) {
  return static_cast<X11SummonKey*>(data)->on_event(xevent) ? TRUE : FALSE;
}

}  // namespace

bool is_x11_display(GdkDisplay* display) { return display && GDK_IS_X11_DISPLAY(display); }

std::uint32_t x11_server_time(GtkWindow* window) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (!surface || !GDK_IS_X11_SURFACE(surface)) return GDK_CURRENT_TIME;
  return gdk_x11_get_server_time(surface);
}

bool window_is_active(GtkWindow* window) {
  Display* xdisplay = xdisplay_of(gdk_display_get_default());
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (!xdisplay || !surface || !GDK_IS_X11_SURFACE(surface)) return gtk_window_is_active(window);
  return active_window(xdisplay) == gdk_x11_surface_get_xid(surface);
}

std::optional<std::uint64_t> x11_active_window_other_than(GtkWindow* own) {
  Display* xdisplay = xdisplay_of(gdk_display_get_default());
  if (!xdisplay) return std::nullopt;
  const auto active = active_window(xdisplay);
  if (!active) return std::nullopt;
  GdkSurface* surface = own ? gtk_native_get_surface(GTK_NATIVE(own)) : nullptr;
  if (surface && GDK_IS_X11_SURFACE(surface) && gdk_x11_surface_get_xid(surface) == *active) return std::nullopt;
  return *active;
}

X11SummonKey::X11SummonKey(std::function<void()> pressed) : pressed_(std::move(pressed)) {
  GdkDisplay* display = gdk_display_get_default();
  if (!is_x11_display(display)) return;
  display_ = display;
  handler_ = g_signal_connect(display, "xevent", G_CALLBACK(on_x_event), this);
}

X11SummonKey::~X11SummonKey() {
  release();
  if (display_ && handler_) g_signal_handler_disconnect(display_, handler_);
}

void X11SummonKey::release() {
  Display* xdisplay = xdisplay_of(display_);
  if (!xdisplay || keycode_ == 0) return;
  const Window root = DefaultRootWindow(xdisplay);
  for (const unsigned extra : {0u, unsigned{LockMask}, ignored_, LockMask | ignored_})
    XUngrabKey(xdisplay, static_cast<int>(keycode_), modifiers_ | extra, root);
  XFlush(xdisplay);
  keycode_ = 0;
}

bool X11SummonKey::grab(const std::optional<SummonShortcut>& shortcut) {
  release();
  Display* xdisplay = xdisplay_of(display_);
  if (!xdisplay || !shortcut) return false;
  const KeySym keysym = XStringToKeysym(shortcut->keysym.c_str());
  const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(xdisplay, keysym);
  if (keycode == 0) return false;
  unsigned modifiers = 0;
  if (shortcut->shift) modifiers |= ShiftMask;
  if (shortcut->ctrl) modifiers |= ControlMask;
  if (shortcut->alt)
    modifiers |= modifier_mask_of(xdisplay, XK_Alt_L) ? modifier_mask_of(xdisplay, XK_Alt_L) : Mod1Mask;
  if (shortcut->super)
    modifiers |= modifier_mask_of(xdisplay, XK_Super_L) ? modifier_mask_of(xdisplay, XK_Super_L) : Mod4Mask;
  const unsigned num_lock = modifier_mask_of(xdisplay, XK_Num_Lock);
  const Window root = DefaultRootWindow(xdisplay);
  // Another client's grab of the same keys fails with BadAccess, reported asynchronously: the trap
  // waits for the server's answer.
  gdk_x11_display_error_trap_push(display_);
  for (const unsigned extra : {0u, unsigned{LockMask}, num_lock, LockMask | num_lock})
    XGrabKey(xdisplay, keycode, modifiers | extra, root, False, GrabModeAsync, GrabModeAsync);
  XSync(xdisplay, False);
  if (gdk_x11_display_error_trap_pop(display_) != 0) {
    gdk_x11_display_error_trap_push(display_);
    for (const unsigned extra : {0u, unsigned{LockMask}, num_lock, LockMask | num_lock})
      XUngrabKey(xdisplay, keycode, modifiers | extra, root);
    gdk_x11_display_error_trap_pop_ignored(display_);
    return false;
  }
  keycode_ = keycode;
  modifiers_ = modifiers;
  ignored_ = num_lock;
  return true;
}

bool X11SummonKey::on_event(void* xevent) {
  const auto* event = static_cast<XEvent*>(xevent);
  if (keycode_ == 0 || event->type != KeyPress) return false;
  const XKeyEvent& key = event->xkey;
  if (key.keycode != keycode_ || (key.state & ~(LockMask | ignored_)) != modifiers_) return false;
  if (key.window != DefaultRootWindow(key.display)) return false;
  if (pressed_) pressed_();
  return true;
}

namespace {

constexpr auto kActivateWait = std::chrono::milliseconds(2000);
constexpr auto kClipboardReadWait = std::chrono::milliseconds(2000);
constexpr guint kPollMs = 20;
// Once a client has asked for the clipboard, the transfer itself (GDK's answer) is left this long.
constexpr guint kTransferMs = 150;

// One paste under way: first waiting for the target to become active, then for the clipboard read.
struct Paste {
  GdkDisplay* display;
  Window target;
  std::function<void(bool)> done;
  std::chrono::steady_clock::time_point deadline;
  bool sent = false;
  bool read = false;
  gulong handler = 0;
};

void finish(Paste* paste) {
  if (paste->handler) g_signal_handler_disconnect(paste->display, paste->handler);
  auto done = std::move(paste->done);
  const bool sent = paste->sent;
  delete paste;
  done(sent);
}

gboolean on_paste_x_event(GdkX11Display*, gpointer xevent, gpointer data) {
  auto* paste = static_cast<Paste*>(data);
  const auto* event = static_cast<XEvent*>(xevent);
  if (event->type == SelectionRequest &&
      event->xselectionrequest.selection == XInternAtom(event->xany.display, "CLIPBOARD", False))
    paste->read = true;
  return FALSE;  // GDK answers the request as usual
}

void send_paste_keys(Display* xdisplay) {
  const KeyCode control = XKeysymToKeycode(xdisplay, XK_Control_L);
  const KeyCode v = XKeysymToKeycode(xdisplay, XK_v);
  const auto fake_key = xtest()->fake_key_event;  // present: x11_paste_into checked it
  fake_key(xdisplay, control, True, CurrentTime);
  fake_key(xdisplay, v, True, CurrentTime);
  fake_key(xdisplay, v, False, CurrentTime);
  fake_key(xdisplay, control, False, CurrentTime);
  XFlush(xdisplay);
}

gboolean on_paste_poll(gpointer data) {
  auto* paste = static_cast<Paste*>(data);
  Display* xdisplay = gdk_x11_display_get_xdisplay(paste->display);
  const auto now = std::chrono::steady_clock::now();
  if (!paste->sent) {
    const auto active = active_window(xdisplay);
    if (active == paste->target) {
      paste->sent = true;
      paste->deadline = now + kClipboardReadWait;
      paste->handler = g_signal_connect(paste->display, "xevent", G_CALLBACK(on_paste_x_event), paste);
      send_paste_keys(xdisplay);
      return G_SOURCE_CONTINUE;
    }
    if (now < paste->deadline) return G_SOURCE_CONTINUE;
    finish(paste);  // the window manager did not hand the focus over: nothing was typed anywhere
    return G_SOURCE_REMOVE;
  }
  if (paste->read) {
    g_timeout_add(
        kTransferMs,
        [](gpointer p) {
          finish(static_cast<Paste*>(p));
          return G_SOURCE_REMOVE;
        },
        paste);
    return G_SOURCE_REMOVE;
  }
  if (now < paste->deadline) return G_SOURCE_CONTINUE;
  finish(paste);
  return G_SOURCE_REMOVE;
}

}  // namespace

void x11_paste_into(std::uint64_t target, std::function<void(bool sent)> done) {
  GdkDisplay* display = gdk_display_get_default();
  Display* xdisplay = xdisplay_of(display);
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!xdisplay || !xtest() || !xtest()->query_extension(xdisplay, &event_base, &error_base, &major, &minor))
    return done(false);
  // A pager's request (source 2): the window manager honours it as the user's own switch.
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = static_cast<Window>(target);
  message.xclient.message_type = XInternAtom(xdisplay, "_NET_ACTIVE_WINDOW", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = 2;
  message.xclient.data.l[1] = CurrentTime;
  XSendEvent(xdisplay, DefaultRootWindow(xdisplay), False, SubstructureRedirectMask | SubstructureNotifyMask, &message);
  XFlush(xdisplay);
  auto* paste = new Paste{display, static_cast<Window>(target), std::move(done),
                          std::chrono::steady_clock::now() + kActivateWait};
  g_timeout_add(kPollMs, on_paste_poll, paste);
}

}  // namespace glyphery::platform
