// The store's operations on the host-command channel. Arguments are one JSON object; every
// operation is asynchronous: it runs on the store's queue on the task runtime and replies from
// a task-runtime thread. Bad input is answered at once, on the calling thread, with an error.
//
// | Command           | Arguments              | Result                                      |
// |-------------------|------------------------|---------------------------------------------|
// | store_load        | {path, options?}       | rid (number); the same rid for the same file |
// | store_get_store   | {path}                 | rid of the opened store, or null            |
// | store_set         | {rid, key, value}      | null                                        |
// | store_get         | {rid, key}             | [value, exists]; value is null when absent  |
// | store_has         | {rid, key}             | boolean                                     |
// | store_delete      | {rid, key}             | boolean: whether the key was there          |
// | store_clear       | {rid}                  | null                                        |
// | store_reset       | {rid}                  | null (no defaults: empties the store)       |
// | store_keys        | {rid}                  | [key, ...] in store order                   |
// | store_values      | {rid}                  | [value, ...]                                |
// | store_entries     | {rid}                  | [[key, value], ...]                         |
// | store_length      | {rid}                  | number                                      |
// | store_reload      | {rid}                  | null                                        |
// | store_save        | {rid}                  | null, once the file is written              |
//
// `path` is a relative file name inside the program's data folder ("glyphery-store.json");
// absolute names and ".." are refused, so the interface cannot write elsewhere. `options` is
// accepted and ignored. Bad arguments are answered in the short codes of command_args.h:
// "invalid_args" (not an object), "missing_path", "invalid_path", "missing_rid", "invalid_rid",
// "missing_key", "invalid_key", "missing_value". Other error texts: "no_data_folder",
// "unknown_store", "reload_failed", "save_failed", "store_closed", and the table's
// "internal_error" for a throw.
#pragma once

#include "core/channel/command_table.h"
#include "core/store/store_service.h"

namespace glyphery {

void register_store_commands(CommandTable& table, StoreService& service);

// Whether the interface may name this store file: relative, not empty, no "..".
bool is_interface_store_name(std::string_view name);

}  // namespace glyphery
