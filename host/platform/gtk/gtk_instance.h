// The per-user socket through which a start reaches the copy already running (GIO's Unix
// sockets): the request is one line (core/shell/instance_command.h), the answer one line.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

#include "core/shell/instance_command.h"

namespace glyphery::platform {

enum class InstanceAnswer { accepted, declined, nobody };

// Sends `command` to the copy listening on `socket_path` and waits a few seconds for its answer;
// `nobody` when no copy listens there (or it did not answer).
InstanceAnswer send_to_running_copy(const std::string& socket_path, InstanceCommand command);

// Listens on the socket in the main loop and hands each request to `handle` (whether it was
// taken). `listening` is false when another live copy holds the socket or it could not be made; a
// file left by a copy that ended without removing it is taken over. The destructor removes it.
class InstanceListener {
 public:
  InstanceListener(std::string socket_path, std::function<bool(InstanceCommand)> handle);
  ~InstanceListener();
  InstanceListener(const InstanceListener&) = delete;
  InstanceListener& operator=(const InstanceListener&) = delete;

  // Tries again to listen (the copy that held the socket may have ended); whether it listens now.
  bool listen();
  bool listening() const { return service_ != nullptr; }

 private:
  std::string path_;
  std::function<bool(InstanceCommand)> handle_;
  GSocketService* service_ = nullptr;
};

}  // namespace glyphery::platform
