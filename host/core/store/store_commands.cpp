#include "core/store/store_commands.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <variant>

namespace glyphery {
namespace {

// The error text to answer a bad argument with.
struct ArgError {
  std::string text;
};

// A validated argument or its error.
template <typename T>
using Checked = std::variant<T, ArgError>;

Checked<std::string> string_arg(const Json& args, const char* name, const char* missing, const char* invalid) {
  auto it = args.find(name);
  if (it == args.end() || it->is_null()) return ArgError{missing};
  if (!it->is_string()) return ArgError{invalid};
  return it->get<std::string>();
}

Checked<StoreHandle> rid_arg(const Json& args) {
  auto it = args.find("rid");
  if (it == args.end() || it->is_null()) return ArgError{"missing_rid"};
  // Whole numbers only; a parsed message gives unsigned ones, a built one may give signed ones.
  if (!it->is_number_integer()) return ArgError{"invalid_rid"};
  if (it->is_number_unsigned()) {
    auto value = it->get<std::uint64_t>();
    if (value <= std::numeric_limits<StoreHandle>::max()) return static_cast<StoreHandle>(value);
    return ArgError{"invalid_rid"};
  }
  auto value = it->get<std::int64_t>();
  if (value < 0 || value > std::numeric_limits<StoreHandle>::max()) return ArgError{"invalid_rid"};
  return static_cast<StoreHandle>(value);
}

Json to_json(const StoreValue& value) { return Json(value); }

// Wraps a handler so that nothing thrown inside escapes to the channel and the reply is
// settled exactly once.
AsyncHandler guarded(AsyncHandler handler) {
  return [handler = std::move(handler)](const Json& args, Reply reply) {
    auto settled = std::make_shared<std::atomic<bool>>(false);
    Reply once = [settled, reply](Outcome outcome) {
      if (!settled->exchange(true)) reply(std::move(outcome));
    };
    try {
      if (!args.is_object()) return once(Outcome::failure("invalid_args"));
      handler(args, once);
    } catch (...) {
      if (!settled->load()) once(Outcome::failure("internal_error"));
    }
  };
}

// Registers an operation on an opened store: `op` runs on the store's queue.
using StoreOp = std::function<Outcome(Store&, const Json& args)>;

void add_store_op(CommandTable& table, StoreService& service, const char* name, bool needs_key, StoreOp op) {
  table.add_async(name, guarded([&service, needs_key, op = std::move(op)](const Json& args, Reply reply) {
    auto rid = rid_arg(args);
    if (auto* error = std::get_if<ArgError>(&rid)) return reply(Outcome::failure(error->text));
    const StoreHandle handle = std::get<StoreHandle>(rid);
    if (needs_key) {
      auto key = string_arg(args, "key", "missing_key", "invalid_key");
      if (auto* error = std::get_if<ArgError>(&key)) return reply(Outcome::failure(error->text));
    }
    auto store = service.store(handle);
    if (!store) return reply(Outcome::failure("unknown_store"));
    bool posted = service.post(handle, [store, args, reply, op] {
      Outcome outcome;
      try {
        outcome = op(*store, args);
      } catch (...) {
        outcome = Outcome::failure("internal_error");
      }
      reply(std::move(outcome));
    });
    if (!posted) reply(Outcome::failure("store_closed"));
  }));
}

std::string key_of(const Json& args) { return args.at("key").get<std::string>(); }

}  // namespace

bool is_interface_store_name(std::string_view name) {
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

void register_store_commands(CommandTable& table, StoreService& service) {
  auto checked_path = [](const Json& args) -> Checked<std::string> {
    auto path = string_arg(args, "path", "missing_path", "invalid_path");
    if (auto* name = std::get_if<std::string>(&path); name && !is_interface_store_name(*name)) {
      return ArgError{"invalid_path"};
    }
    return path;
  };

  table.add_async("store_load", guarded([&service, checked_path](const Json& args, Reply reply) {
    auto path = checked_path(args);
    if (auto* error = std::get_if<ArgError>(&path)) return reply(Outcome::failure(error->text));
    bool posted = service.post_open([&service, name = std::get<std::string>(path), reply] {
      Outcome outcome;
      try {
        auto opened = service.open(name);
        if (auto* error = std::get_if<std::string>(&opened)) {
          outcome = Outcome::failure(*error);
        } else {
          outcome = Outcome::success(std::get<StoreService::Opened>(opened).rid);
        }
      } catch (...) {
        outcome = Outcome::failure("internal_error");
      }
      reply(std::move(outcome));
    });
    if (!posted) reply(Outcome::failure("store_closed"));
  }));

  table.add_async("store_get_store", guarded([&service, checked_path](const Json& args, Reply reply) {
    auto path = checked_path(args);
    if (auto* error = std::get_if<ArgError>(&path)) return reply(Outcome::failure(error->text));
    auto rid = service.find(std::get<std::string>(path));
    reply(Outcome::success(rid ? Json(*rid) : Json(nullptr)));
  }));

  add_store_op(table, service, "store_set", true, [](Store& store, const Json& args) {
    auto value = args.find("value");
    if (value == args.end()) return Outcome::failure("missing_value");
    store.set(key_of(args), StoreValue(*value));
    return Outcome::success();
  });
  add_store_op(table, service, "store_get", true, [](Store& store, const Json& args) {
    auto value = store.get(key_of(args));
    return Outcome::success(Json::array({value ? to_json(*value) : Json(nullptr), value.has_value()}));
  });
  add_store_op(table, service, "store_has", true,
               [](Store& store, const Json& args) { return Outcome::success(store.has(key_of(args))); });
  add_store_op(table, service, "store_delete", true,
               [](Store& store, const Json& args) { return Outcome::success(store.erase(key_of(args))); });
  add_store_op(table, service, "store_clear", false, [](Store& store, const Json&) {
    store.clear();
    return Outcome::success();
  });
  add_store_op(table, service, "store_reset", false, [](Store& store, const Json&) {
    store.reset();
    return Outcome::success();
  });
  add_store_op(table, service, "store_keys", false,
               [](Store& store, const Json&) { return Outcome::success(Json(store.keys())); });
  add_store_op(table, service, "store_values", false, [](Store& store, const Json&) {
    Json values = Json::array();
    for (const auto& value : store.values()) values.push_back(to_json(value));
    return Outcome::success(std::move(values));
  });
  add_store_op(table, service, "store_entries", false, [](Store& store, const Json&) {
    Json entries = Json::array();
    for (const auto& [key, value] : store.entries()) entries.push_back(Json::array({key, to_json(value)}));
    return Outcome::success(std::move(entries));
  });
  add_store_op(table, service, "store_length", false,
               [](Store& store, const Json&) { return Outcome::success(store.length()); });
  add_store_op(table, service, "store_reload", false, [](Store& store, const Json&) {
    return store.reload() ? Outcome::failure("reload_failed") : Outcome::success();
  });
  add_store_op(table, service, "store_save", false, [](Store& store, const Json&) {
    return store.save() ? Outcome::failure("save_failed") : Outcome::success();
  });
}

}  // namespace glyphery
