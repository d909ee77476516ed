// Starting a program on POSIX systems: posix_spawnp, then waitpid.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>

#include "core/os/os_process.h"

extern char** environ;

namespace glyphery::os {

ProcessStart start_program(const std::vector<std::string>& argv) {
  // posix_spawnp wants mutable char pointers, so they point into this copy, which must stay
  // unchanged until the call returns. argv must hold at least the program's name, as pointers[0]
  // is what gets looked up on PATH.
  std::vector<std::string> owned(argv);
  std::vector<char*> pointers;
  pointers.reserve(owned.size() + 1);
  for (auto& arg : owned) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  pid_t child = 0;
  // The error number is the return value here; errno is not used.
  if (int failed = posix_spawnp(&child, pointers[0], nullptr, nullptr, pointers.data(), environ)) {
    return {std::nullopt, std::generic_category().message(failed)};
  }
  return {static_cast<ProcessId>(child), {}};
}

namespace {

ProcessEnd end_of(int status) {
  if (WIFEXITED(status)) return {WEXITSTATUS(status), {}, true};
  return {std::nullopt, {}, true};  // ended by a signal
}

}  // namespace

// Nullopt means still running. Once an end is returned the child has been reaped and its id may be
// reused, so it must not be polled again.
std::optional<ProcessEnd> poll_process(ProcessId process) {
  const auto child = static_cast<pid_t>(process);
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) return end_of(status);
    if (ended == 0) return std::nullopt;
    if (errno != EINTR) return ProcessEnd{std::nullopt, std::generic_category().message(errno), true};
  }
}

ProcessEnd run_program_and_wait(const std::vector<std::string>& argv) {
  const ProcessStart started = start_program(argv);
  // The last field tells a program that never started (false) from one that started, even if
  // waiting for it then failed (true).
  if (!started.process) return {std::nullopt, started.error, false};
  int status = 0;
  while (waitpid(static_cast<pid_t>(*started.process), &status, 0) == -1) {
    if (errno != EINTR) return {std::nullopt, std::generic_category().message(errno), true};
  }
  return end_of(status);
}

}  // namespace glyphery::os
