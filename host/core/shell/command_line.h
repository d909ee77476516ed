// What the program's arguments ask for, decided before any window or service starts, the same on
// every system: run the window (or ask a running copy, see instance_command.h), or print the
// version or the usage and exit.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace glyphery {

// An answer printed instead of running the program: the text, where it goes and the exit status.
struct EarlyExit {
  std::string text;
  bool to_error_stream = false;
  int status = 0;
};

// Whether this system's program can reach a copy that already runs (`--toggle`, `--quit`).
enum class RunningCopyOptions { absent, present };

// The usage: the options of `early_exit_for`, one a line.
std::string command_line_usage(std::string_view program_name,
                               RunningCopyOptions running_copy = RunningCopyOptions::absent);

// `arguments` are those after the program's own name. std::nullopt: run the program (no
// arguments, or only the end-of-options marker "--"). --version prints "Glyphery <version>",
// -h/--help the usage, both on standard output with status 0 (help wins when both are given); an
// unknown option or any other argument prints what was wrong and the usage on standard error with
// status 2. With the running-copy options present, `--toggle` and `--quit` run the program too
// (the entry then reads them with `instance_option`); without them they are unknown options.
std::optional<EarlyExit> early_exit_for(std::span<const std::string_view> arguments, std::string_view program_name,
                                        std::string_view version,
                                        RunningCopyOptions running_copy = RunningCopyOptions::absent);

}  // namespace glyphery
