// Starting a program and waiting for it, once per operating system (host/os/posix, host/os/win32).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace glyphery::os {

struct ProcessEnd {
  std::optional<int> exit_status;  // set when the program ran and exited normally
  std::string error;               // the system's description when it could not be started or waited for
  bool started = false;
};

// A started program: its pid on POSIX, its process handle on Windows.
using ProcessId = std::intptr_t;

struct ProcessStart {
  std::optional<ProcessId> process;  // set when it started
  std::string error;                 // the system's description otherwise
};

// How a started program ended, or none while it still runs. Once it has answered with an end,
// the process is released and `process` must not be asked again.
std::optional<ProcessEnd> poll_process(ProcessId process);

#if defined(_WIN32)
// Starts a complete Windows command line as below, without waiting.
ProcessStart start_command_line(const std::string& command_line);
// Runs a complete Windows command line (its first word names the program; cmd.exe is taken from
// the system folder) with the host's environment and no creation flags of our own.
ProcessEnd run_command_line_and_wait(const std::string& command_line);
#else
// Starts `argv[0]` as below, without waiting.
ProcessStart start_program(const std::vector<std::string>& argv);
// Runs `argv[0]`, looked up on PATH, with `argv` and the host's environment; no shell in between.
ProcessEnd run_program_and_wait(const std::vector<std::string>& argv);
#endif

}  // namespace glyphery::os
