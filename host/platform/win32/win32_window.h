// The main window the Win32 program and its tests share: its class, its icon resource, how it
// is created from the window description, and the message loop.
#pragma once

#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/shell/app_description.h"

namespace glyphery::platform {

// The icon group in the executable's resources (the id the system's default application icon uses).
inline constexpr int kIconResource = 32512;
// The main window's class, by which tests and tools find the window.
inline constexpr wchar_t kMainWindowClass[] = L"GlypheryMainWindow";

// What the window needs while it exists; owned by the caller and kept until the window is gone.
struct MainWindow {
  const WindowDescription* description = nullptr;
  std::function<void(HWND)> on_resized;  // the client area changed size (not when minimised)
  std::function<void(HWND)> on_moved;
  std::function<void(HWND)> on_focused;  // the window got the keyboard focus
  // WM_CLOSE (the title bar, Alt+F4, the page): true when the caller takes the close over and destroys
  // the window itself later; without it, or on false, the window is destroyed at once.
  std::function<bool(HWND)> on_close;
  std::function<void(HWND, UINT_PTR)> on_timer;  // WM_TIMER of a timer set on the window
  std::function<void(HWND, int)> on_hotkey;      // WM_HOTKEY of a hotkey registered on the window, by its id
  // WM_ENDSESSION of a session that really ends (log off, shutdown, an installer's restart): the
  // system may end the process as soon as this returns. Shown or hidden, the window gets it.
  std::function<void(HWND)> on_session_end;
  std::wstring notice;  // painted in the client area when not empty
};

// Creates the window from `state->description` (client size at the window's DPI, minimum size,
// title, icon); not shown yet. Yields the system's error text when that fails.
std::variant<HWND, std::string> create_main_window(MainWindow* state);

// Paints `text` (UTF-8) centred in the client area from now on; whoever fills the area hides
// itself first.
void show_notice(HWND window, MainWindow* state, std::string_view text);

// Runs until WM_QUIT (the main window's WM_DESTROY posts it); an error text when GetMessageW fails.
std::optional<std::string> run_message_loop();

// Dispatches the thread's messages, inside a handler, until `window` is gone or `limit` has passed;
// a WM_QUIT seen meanwhile is posted again for the outer loop.
void pump_until_destroyed(HWND window, std::chrono::milliseconds limit);

}  // namespace glyphery::platform
