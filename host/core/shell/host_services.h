// The host's services as every backend's entry wires them: the clipboard and store services,
// the host commands, the channel the window hands its calls to, and the order they stop in.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/channel/channel.h"
#include "core/channel/command_table.h"
#include "core/commands/clipboard.h"
#include "core/runtime/cancellable_runtime.h"
#include "core/runtime/task_runtime.h"
#include "core/shell/close_handshake.h"
#include "core/shell/desktop_hooks.h"
#include "core/shell/desktop_settings.h"
#include "core/shell/window_presence.h"
#include "core/store/data_paths.h"
#include "core/store/store_service.h"

namespace glyphery {

// Where the store service keeps its files; tests give a folder and a file system of their own.
struct HostServicesOptions {
  std::optional<std::filesystem::path> data_folder = program_data_folder();
  StoreServiceOptions stores;
};

class HostServices {
 public:
  HostServices(std::unique_ptr<MainThreadPoster> poster, std::unique_ptr<ClipboardBackend> clipboard,
               HostServicesOptions options = {});

  // The channel for the window: the shell services `grant` names and the host commands, behind a
  // fresh random token; `refused` as the grant's refusals. Lives as long as these services.
  const Channel& open_channel(const std::set<std::string, std::less<>>& grant,
                              const std::set<std::string, std::less<>>& refused);
  const std::string& channel_token() const { return token_; }

  // The window's close waits for the page's answer, which comes as the host command
  // kPageFlushedCommand; the window attaches its hooks.
  CloseHandshake& close_handshake() { return close_; }

  // Whether a close hides the window, and the requests of later starts; the window attaches its hooks.
  WindowPresence& window_presence() { return presence_; }
  // The summon shortcut and the paste into the previous window, where the backend has them.
  void attach_desktop(DesktopHooks hooks) { desktop_ = std::move(hooks); }

  // The host's own settings as the store holds them now (the page's changes included); the
  // defaults until the store's file has been read. The file is read on the store's worker as the
  // services start, and the desktop's `apply` (the summon shortcut) runs on the window's thread
  // once it was: a file held by another program or a slow disk never holds up the window. A close
  // or another start's request before then acts on the defaults.
  DesktopSettings desktop_settings();

  // The navigation lock's new windows: the opener starts now and is waited for elsewhere, so the
  // window never waits for a browser that the opener keeps in the foreground.
  void open_in_browser_later(const std::string& url);

  // The session ends (the system may end the process once the window's handler returns): the
  // stores are written now, as at the exit; later saves, the exit's included, do nothing.
  void save_before_session_end() { stores_.flush_all(); }

  // Once the window is gone nobody waits for answers: transfers and opener waits are cancelled so
  // a stalled server cannot keep the process, the exit save runs with whatever the interface had
  // set, then the cancelled jobs get a bounded time to return. False when one did not.
  bool finish_after_window();

 private:
  void register_window_commands();
  void read_desktop_settings_at_start();

  // Declared so that everything outlives what may still call it at exit: the poster outlives the
  // threads that post to it, the store threads outlive the store service.
  std::unique_ptr<MainThreadPoster> poster_;
  TaskRuntime store_threads_;
  CancellableRuntime downloads_;
  CancellableRuntime opener_waits_;
  std::unique_ptr<ClipboardBackend> clipboard_;
  StoreService stores_;
  CommandTable all_services_;
  CommandTable host_commands_;
  CommandTable granted_;
  std::string token_;
  std::optional<Channel> channel_;
  CloseHandshake close_;
  WindowPresence presence_{close_, [this] { return desktop_settings(); }};
  DesktopHooks desktop_;
};

}  // namespace glyphery
