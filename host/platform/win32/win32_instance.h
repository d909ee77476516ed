// How a start reaches the copy already running for the same data folder on Windows: that copy
// owns a named mutex in the session's namespace and keeps a message-only window of a class named
// after the folder (core/shell/instance_command.h's instance_name); a later start sends it the
// one-line request as WM_COPYDATA and reads the answer from the message's result.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/shell/instance_command.h"

namespace glyphery::platform {

// WM_COPYDATA's dwData for a request ("GLYi"): any other tag is some other program's message.
inline constexpr ULONG_PTR kInstanceRequestTag = 0x474C5969;
// The longest request accepted: "toggle\n" and room to spare, never a buffer of any size.
inline constexpr std::size_t kInstanceRequestLimit = 32;
// The answers, as WM_COPYDATA's result: the request was taken or declined (keepRunning off). A
// window that did not understand the message, or is gone, answers 0.
inline constexpr LRESULT kInstanceAcceptedResult = 1;
inline constexpr LRESULT kInstanceDeclinedResult = 2;

// The names of one data folder's running copy: the mutex (in the session's Local\ namespace) and
// the class of its message window.
struct InstanceNames {
  std::wstring mutex;
  std::wstring window_class;
};
InstanceNames instance_names(std::string_view instance_name);

// The command a WM_COPYDATA carries, or none unless it is a request: the tag, a size within the
// limit and a line that decode_instance_command knows (ending in a line break or not).
std::optional<InstanceCommand> instance_request_of(const COPYDATASTRUCT* data);

enum class InstanceAnswer { accepted, declined, nobody };

// Sends `command` to the copy that runs under `names`, first letting it take the foreground (this
// start is the user's action), and waits a few seconds for its answer; `nobody` when no copy's
// window is there or it did not answer in time.
InstanceAnswer send_to_running_copy(const InstanceNames& names, InstanceCommand command);

// The running copy's side, on the window's thread: owns the mutex while it lives and hands each
// request to `handle` (whether it was taken). Only the owner has the message window, so a later
// start always reaches the copy that holds the mutex.
class InstanceListener {
 public:
  InstanceListener(InstanceNames names, std::function<bool(InstanceCommand)> handle);
  ~InstanceListener();
  InstanceListener(const InstanceListener&) = delete;
  InstanceListener& operator=(const InstanceListener&) = delete;

  // Tries again to take the mutex (the copy that held it may have ended); whether it listens now.
  bool listen();
  bool listening() const { return window_ != nullptr; }

  // The window procedure's way in; public for the C callback.
  LRESULT on_copy_data(const COPYDATASTRUCT* data);

 private:
  InstanceNames names_;
  std::function<bool(InstanceCommand)> handle_;
  HANDLE mutex_ = nullptr;
  HWND window_ = nullptr;
};

}  // namespace glyphery::platform
