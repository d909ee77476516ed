// The platform seam: what a window backend provides to the platform-free core. There is one per
// system, each with its own entry that hands over to run_program (program.h): platform/gtk (GTK 4 +
// WebKitGTK, Linux) and platform/win32 (Win32 + WebView2, Windows). Everything else lives in host/core.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/channel/channel.h"
#include "core/commands/clipboard.h"
#include "core/runtime/task_runtime.h"
#include "core/shell/app_description.h"
#include "core/shell/close_handshake.h"
#include "core/shell/desktop_hooks.h"
#include "core/shell/window_presence.h"

namespace glyphery::platform {

std::unique_ptr<ClipboardBackend> make_clipboard();
std::unique_ptr<MainThreadPoster> make_main_thread_poster();

struct RunOptions {
  const Channel* channel = nullptr;
  std::string channel_token;                                    // handed to the injected script only
  std::function<void(const std::string& url)> open_in_browser;  // for http(s) new-window requests
  std::string profile_dir;                                      // persistent web view data
  std::string cache_dir;
  std::string icon_search_dir;                       // extra icon theme folder, may be empty
  bool automation = false;                           // allow WebKitWebDriver to drive the window
  std::string test_endpoints_script;                 // automation only: the page's replacement addresses
  std::function<void()> on_first_window;             // tests and tools hook here
  CloseHandshake* close = nullptr;                   // close requests go through it; the page answers on the channel
  WindowPresence* presence = nullptr;                // whether a close hides; requests of later starts
  std::string instance_address;                      // socket path / instance name for later starts; empty: none
  std::function<void(DesktopHooks)> attach_desktop;  // the backend's summon shortcut and paste
  // The session ends and the system may end the process at any moment after: the services write
  // what they hold now (the exit's saves).
  std::function<void()> session_ending;
};

// Creates the window and its web view and runs the event loop until the window closes.
// Yields an error text when running failed.
std::optional<std::string> run_application(const AppDescription& description, const RunOptions& options);

}  // namespace glyphery::platform
