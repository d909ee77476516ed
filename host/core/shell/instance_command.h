// What one start of the program asks of a copy that already runs: show its window (a plain
// start), show or hide it (`--toggle`) or end it (`--quit`), and the one-line message that
// carries the request (over the per-user socket on Linux, as WM_COPYDATA on Windows), with the
// running copy's one-line answer.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace glyphery {

enum class InstanceCommand { show, toggle, quit };

// The command an argument names: "--toggle" or "--quit"; none for any other argument. The
// command-line parser folds this in; a start without either option sends `show`.
std::optional<InstanceCommand> instance_option(std::string_view argument);

// The last of `--toggle` and `--quit` among the arguments (those after the program's name); none
// for a plain start. Other arguments are left to the command-line parser.
std::optional<InstanceCommand> requested_instance_command(std::span<const std::string_view> arguments);

// "show\n", "toggle\n", "quit\n".
std::string encode_instance_command(InstanceCommand command);
// The command of one received line (its line end already taken off); none for anything else.
std::optional<InstanceCommand> decode_instance_command(std::string_view line);

// The running copy's answer: it took the request, or it declined it (its keepRunning setting is
// off), and the new start then runs as its own process.
inline constexpr std::string_view kInstanceAccepted = "ok";
inline constexpr std::string_view kInstanceDeclined = "no";

// The name of the running copy of one data folder (so of one user and store file), the same for
// every start: "glyphery-" and a hash of the folder's path, short enough for a socket path, a
// mutex or a window class name.
std::string instance_name(std::string_view data_folder);

// The socket's file: one per data folder (so per user and store file), in the user's runtime
// folder. The folder's path is hashed into the name, since a socket path is limited to about 100
// bytes; none when the runtime folder is empty or relative.
std::optional<std::string> instance_socket_path(std::string_view runtime_dir, std::string_view data_folder);

}  // namespace glyphery
