// Starting a program and waiting for it, once per operating system.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace glyphery::os {

struct ProcessEnd {
  std::optional<int> exit_status;  // set when the program ran and exited normally
  std::string error;               // the system's description when it could not be started or waited for
  bool started = false;
};

#if defined(_WIN32)
// Runs a complete Windows command line (its first word names the program; cmd.exe is taken from
// the system folder) with the host's environment and no creation flags of our own.
ProcessEnd run_command_line_and_wait(const std::string& command_line);
#else
// Runs `argv[0]`, looked up on PATH, with `argv` and the host's environment; no shell in between.
ProcessEnd run_program_and_wait(const std::vector<std::string>& argv);
#endif

}  // namespace glyphery::os
