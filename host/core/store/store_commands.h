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
// | store_reload      | {rid}                  | null, once the file's values are in memory  |
// | store_save        | {rid}                  | null, once the file is written              |
//
// `path` is a relative file name inside the program's data folder ("glyphery-store.json");
// absolute names and ".." are refused, so the interface cannot write elsewhere. `options` is
// accepted and ignored. Bad arguments are answered in the short codes of command_args.h:
// "invalid_args" (not an object), "missing_path", "invalid_path", "missing_rid", "invalid_rid",
// "missing_key", "invalid_key", "missing_value". Other error texts: "no_data_folder",
// "unknown_store", "reload_failed", "save_failed", "store_closed", and the table's
// "internal_error" for a throw.
//
// Other running copies of the program may save the same file (store.h):
// - store_save writes only the keys this copy set or deleted since it last read the file, over
//   the file as it is now, and then the store holds exactly what was written (the other copies'
//   keys included). It fails with "store_unwritable" for the whole run when the file could not
//   be read at opening (nothing is written then), with "store_locked" when another copy's save
//   held the file for seconds, and with "save_failed" otherwise (the file is left as it was).
//   The change stays in memory after a failure and is written by a later save.
// - store_reload reads the file and keeps this copy's unsaved changes over it; it fails with
//   "reload_failed" (memory unchanged) when the file cannot be read or is malformed, and a
//   missing file counts as empty.
#pragma once

#include "core/channel/command_table.h"
#include "core/store/store_service.h"

namespace glyphery {

void register_store_commands(CommandTable& table, StoreService& service);

// Whether the interface may name this store file: relative, not empty, no "..".
bool is_interface_store_name(std::string_view name);

}  // namespace glyphery
