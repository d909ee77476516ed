/*
 * Turns the interface's JSON calls into work on stores. Path, rid and key are checked on the
 * calling thread, and a bad one is answered there. What passes is posted as a job that sends the
 * reply itself: opening goes to the service's shared opening queue, an operation on an opened
 * store to that store's own queue. When the service refuses a job, the handler replies instead, so
 * a call gets one answer either way. `store_get_store` needs no job and answers from a lookup.
 */
#include "core/store/store_commands.h"

#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <variant>

#include "core/channel/command_args.h"

namespace glyphery {
namespace {

CommandArgs store_args(std::string command, const Json& json) {
  return CommandArgs(std::move(command), json, ArgumentWording::short_codes);
}

// `path`: a store file the interface may name.
Argument<std::string> store_name(const CommandArgs& args) {
  auto path = args.string("path");
  // Only a name that is present but not allowed is refused here; a missing path keeps the failure
  // that `args.string` gave it.
  if (path && !is_interface_store_name(*path)) return Argument<std::string>::failed(args.refused("path"));
  return path;
}

Json to_json(const StoreValue& value) { return Json(value); }

// An operation on an opened store, with its arguments and the key, for the operations that take one.
struct StoreCall {
  CommandArgs args;
  // Stays empty for operations registered with `needs_key` false.
  std::string key;
};
using StoreOp = std::function<Outcome(Store&, const StoreCall&)>;

// Registers an operation on an opened store: `op` runs on the store's queue.
void add_store_op(CommandTable& table, StoreService& service, const char* name, bool needs_key, StoreOp op) {
  // The handler keeps the bare `name` pointer, so pass a string literal or another text that
  // outlives the table.
  table.add_async(name, [&service, name, needs_key, op = std::move(op)](const Json& json, const Reply& reply) {
    StoreCall call{store_args(name, json), {}};
    // The limit is the largest StoreHandle, so the cast below cannot wrap a huge number onto
    // another store's rid.
    auto rid = call.args.whole_number("rid", std::numeric_limits<StoreHandle>::max());
    if (!rid) return reply(rid.failure());
    const auto handle = static_cast<StoreHandle>(*rid);
    if (needs_key) {
      auto key = call.args.string("key");
      if (!key) return reply(key.failure());
      call.key = std::move(*key);
    }
    // `post` returns false for an unknown rid as well as for a closed service. Looking the store
    // up first tells the two apart.
    auto store = service.store(handle);
    if (!store) return reply(Outcome::failure("unknown_store"));
    // `reply` and `op` are copied into the job: `reply` is still needed below if the post is
    // refused, and `op` serves later calls.
    bool posted = service.post(
        handle, [store, call = std::move(call), reply, op] { reply(run_guarded([&] { return op(*store, call); })); });
    if (!posted) reply(Outcome::failure("store_closed"));
  });
}

}  // namespace

// Judges the text alone, without touching the disk. "notes/a.json" and "a..b" pass, "../a.json"
// and "C:a.json" do not. "x/" passes too, but StoreService::open then refuses it as a folder.
bool is_interface_store_name(std::string_view name) {
  // System calls that take C strings would stop at a null character and open another name than the
  // one checked.
  if (name.empty() || name.find('\0') != std::string_view::npos) return false;
  std::filesystem::path path(name);
  if (path.has_root_path() || name.front() == '/' || name.front() == '\\') return false;
  for (const auto& part : path) {
    // No file system takes a name longer than 255 bytes; such a store could never be saved.
    if (part == ".." || part.native().size() > 255) return false;
  }
  // Windows separators and drive letters are not separators here, but must not sneak in either.
  return name.find('\\') == std::string_view::npos && name.find(':') == std::string_view::npos;
}

// The handlers hold a reference to `service`, so it must outlive every call made through `table`.
void register_store_commands(CommandTable& table, StoreService& service) {
  table.add_async("store_load", [&service](const Json& json, const Reply& reply) {
    auto path = store_name(store_args("store_load", json));
    if (!path) return reply(path.failure());
    // Two loads of one file run in turn on this queue, so the second finds the first's store and
    // answers the same rid.
    bool posted = service.post_open([&service, name = std::move(*path), reply] {
      reply(run_guarded([&] {
        auto opened = service.open(name);
        if (auto* error = std::get_if<std::string>(&opened)) return Outcome::failure(*error);
        return Outcome::success(std::get<StoreService::Opened>(opened).rid);
      }));
    });
    if (!posted) reply(Outcome::failure("store_closed"));
  });

  table.add_async("store_get_store", [&service](const Json& json, const Reply& reply) {
    auto path = store_name(store_args("store_get_store", json));
    if (!path) return reply(path.failure());
    // Never opens anything: a file whose load is still queued gives null.
    auto rid = service.find(*path);
    reply(Outcome::success(rid ? Json(*rid) : Json(nullptr)));
  });

  add_store_op(table, service, "store_set", true, [](Store& store, const StoreCall& call) {
    // Unlike the key, the value is checked inside the job, so an unknown rid is reported before a
    // missing value.
    auto value = call.args.value("value");
    if (!value) return value.failure();
    store.set(call.key, StoreValue(*value));
    return Outcome::success();
  });
  add_store_op(table, service, "store_get", true, [](Store& store, const StoreCall& call) {
    // The flag tells a stored null, [null, true], from an absent key, [null, false].
    auto value = store.get(call.key);
    return Outcome::success(Json::array({value ? to_json(*value) : Json(nullptr), value.has_value()}));
  });
  add_store_op(table, service, "store_has", true,
               [](Store& store, const StoreCall& call) { return Outcome::success(store.has(call.key)); });
  add_store_op(table, service, "store_delete", true,
               [](Store& store, const StoreCall& call) { return Outcome::success(store.erase(call.key)); });
  add_store_op(table, service, "store_clear", false, [](Store& store, const StoreCall&) {
    store.clear();
    return Outcome::success();
  });
  add_store_op(table, service, "store_reset", false, [](Store& store, const StoreCall&) {
    store.reset();
    return Outcome::success();
  });
  add_store_op(table, service, "store_keys", false,
               [](Store& store, const StoreCall&) { return Outcome::success(Json(store.keys())); });
  add_store_op(table, service, "store_values", false, [](Store& store, const StoreCall&) {
    Json values = Json::array();
    for (const auto& value : store.values()) values.push_back(to_json(value));
    return Outcome::success(std::move(values));
  });
  add_store_op(table, service, "store_entries", false, [](Store& store, const StoreCall&) {
    Json entries = Json::array();
    // Pairs in an array carry the store's order themselves, without relying on the member order of
    // a JSON object.
    for (const auto& [key, value] : store.entries()) entries.push_back(Json::array({key, to_json(value)}));
    return Outcome::success(std::move(entries));
  });
  add_store_op(table, service, "store_length", false,
               [](Store& store, const StoreCall&) { return Outcome::success(store.length()); });
  add_store_op(table, service, "store_reload", false, [](Store& store, const StoreCall&) {
    // A true result from `reload` means failure.
    return store.reload() ? Outcome::failure("reload_failed") : Outcome::success();
  });
  add_store_op(table, service, "store_save", false, [](Store& store, const StoreCall&) {
    auto error = store.save();
    if (!error) return Outcome::success();
    // Only these two errors reach the interface by name; the text of any other is replaced by one
    // general code.
    if (*error == kStoreUnwritable || *error == kStoreLocked) return Outcome::failure(*error);
    return Outcome::failure("save_failed");
  });
}

}  // namespace glyphery
