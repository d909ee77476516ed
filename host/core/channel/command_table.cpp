/*
 * Wraps each handler as it is registered, so the guard against throws and repeated replies travels
 * with it, also into the tables that only copies out. Callers can then run a stored handler
 * without knowing how it fails.
 */
#include "core/channel/command_table.h"

#include <atomic>
#include <exception>
#include <memory>
#include <utility>

namespace glyphery {

Outcome internal_error() {
  try {
    // Rethrows the exception being handled to find its type; with none in flight this would
    // terminate the program.
    throw;
  } catch (const std::exception& error) {
    return Outcome::failure(std::string("internal_error: ") + error.what());
  } catch (...) {
    return Outcome::failure("internal_error");
  }
}

void CommandTable::add_sync(std::string name, SyncHandler handler) {
  // Registering a name again replaces its earlier handler.
  handlers_[std::move(name)] = SyncHandler(
      [handler = std::move(handler)](const Json& args) { return run_guarded([&] { return handler(args); }); });
}

void CommandTable::add_async(std::string name, AsyncHandler handler) {
  handlers_[std::move(name)] = AsyncHandler([handler = std::move(handler)](const Json& args, Reply reply) {
    // Shared by all copies of the reply, so whichever copy settles first, on whatever thread, wins
    // the exchange below.
    auto settled = std::make_shared<std::atomic<bool>>(false);
    Reply once = [settled, reply = std::move(reply)](Outcome outcome) {
      if (!settled->exchange(true)) reply(std::move(outcome));
    };
    try {
      handler(args, once);
    } catch (...) {
      once(internal_error());
    }
  });
}

CommandTable CommandTable::only(const std::set<std::string, std::less<>>& names) const {
  CommandTable kept;
  for (const auto& name : names) {
    if (auto it = handlers_.find(name); it != handlers_.end()) kept.handlers_.emplace(name, it->second);
  }
  return kept;
}

}  // namespace glyphery
