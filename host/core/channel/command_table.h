// Named handlers for the host-command channel. A handler either answers at once (sync) or
// keeps the reply and settles it later (async, for work on the task runtime).
#pragma once

#include <map>
#include <string>
#include <variant>

#include "core/outcome.h"

namespace glyphery {

using SyncHandler = std::function<Outcome(const Json& args)>;
using AsyncHandler = std::function<void(const Json& args, Reply reply)>;
using Handler = std::variant<SyncHandler, AsyncHandler>;

class CommandTable {
 public:
  void add_sync(std::string name, SyncHandler handler) { handlers_[std::move(name)] = std::move(handler); }
  void add_async(std::string name, AsyncHandler handler) { handlers_[std::move(name)] = std::move(handler); }

  const Handler* find(const std::string& name) const {
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
  }

  // Runs the handler; `reply` gets exactly one outcome.
  static void call(const Handler& handler, const Json& args, Reply reply) {
    if (auto* sync = std::get_if<SyncHandler>(&handler)) {
      reply((*sync)(args));
    } else {
      std::get<AsyncHandler>(handler)(args, std::move(reply));
    }
  }

 private:
  std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace glyphery
