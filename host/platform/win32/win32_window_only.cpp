// The window without a web view, for the window check: the window description, the message loop
// and the first-window hook, so window and clipboard are checked without the WebView2 runtime.
#include "platform/backend.h"
#include "platform/win32/win32_window.h"

namespace glyphery::platform {

std::optional<std::string> run_application(const AppDescription& description, const RunOptions& options) {
  MainWindow state{&description.window, {}, {}, {}, {}, {}, {}, {}, {}};
  auto created = create_main_window(&state);
  if (auto* error = std::get_if<std::string>(&created)) return *error;
  HWND window = std::get<HWND>(created);
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  SetForegroundWindow(window);
  SetFocus(window);
  if (options.on_first_window) options.on_first_window();
  return run_message_loop();
}

}  // namespace glyphery::platform
