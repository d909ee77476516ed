// Named handlers for the host-command channel. A handler either answers at once (sync) or
// keeps the reply and settles it later (async, for work on the task runtime).
//
// Every command ends with exactly one outcome, even when something below it throws (memory, a
// file system call): the table answers such a throw with "internal_error", followed by ": " and
// the exception's text when it has one. Work a command hands to another thread is wrapped the
// same way with run_guarded.
#pragma once

#include <map>
#include <set>
#include <string>
#include <variant>

#include "core/outcome.h"

namespace glyphery {

using SyncHandler = std::function<Outcome(const Json& args)>;
using AsyncHandler = std::function<void(const Json& args, Reply reply)>;
using Handler = std::variant<SyncHandler, AsyncHandler>;

// The answer to the exception being handled; call it inside a catch block.
Outcome internal_error();

// Runs `body`, which yields an Outcome, and answers a throw from it with internal_error().
template <typename Body>
Outcome run_guarded(Body&& body) {
  try {
    return body();
  } catch (...) {
    return internal_error();
  }
}

class CommandTable {
 public:
  void add_sync(std::string name, SyncHandler handler);
  // The reply is settled once: a reply after the first, or after a throw was answered, is dropped.
  void add_async(std::string name, AsyncHandler handler);

  const Handler* find(const std::string& name) const {
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : &it->second;
  }

  // The handlers of this table that `names` lists.
  CommandTable only(const std::set<std::string, std::less<>>& names) const;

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
