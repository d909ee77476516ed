// The host-command channel as the host sees it: one JSON message per call,
// {"token": ..., "name": ..., "args": {...}}, answered with {"ok": bool, "value": ...}.
// Shell services are subject to the main window grant; host commands always reach
// the dispatcher. Nothing a page sends can make the host crash.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "core/channel/command_table.h"

namespace glyphery {

struct ChannelCall {
  std::string token;
  std::string name;
  Json args;
};

// Parses one raw message; yields the call or an error text.
std::variant<ChannelCall, std::string> decode_call(std::string_view raw);

// The reply as the page script receives it.
std::string encode_reply(const Outcome& outcome);

// The services of `all` that `grant` names: what the interface may call. A granted name without
// a service is left out.
CommandTable granted_services(const CommandTable& all, const std::set<std::string, std::less<>>& grant);

class Channel {
 public:
  // `token` is the per-run secret held by the script injected into the interface's top frame;
  // a message without it did not come from the interface. A name in `refused_services` (shell
  // services the grant refuses by name) is answered "command_not_granted: <name>", any other name
  // that nothing handles "unknown_command: <name>".
  Channel(std::string token, const CommandTable& granted_services, const CommandTable& host_commands,
          std::set<std::string, std::less<>> refused_services);

  // `from_interface_origin`: the calling page is the interface origin (checked by the backend).
  // `reply` gets exactly one encoded reply.
  void handle(std::string_view raw, bool from_interface_origin, const std::function<void(std::string)>& reply) const;

 private:
  std::string token_;
  const CommandTable& services_;
  const CommandTable& commands_;
  std::set<std::string, std::less<>> refused_;
};

}  // namespace glyphery
