// Starting a program on POSIX systems: posix_spawnp, then waitpid.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>

#include "platform/os_process.h"

extern char** environ;

namespace glyphery::os {

ProcessEnd run_program_and_wait(const std::vector<std::string>& argv) {
  // posix_spawnp takes non-const `char*` entries, so they point into this copy, which must not
  // change before the spawn.
  std::vector<std::string> owned(argv);
  std::vector<char*> pointers;
  for (auto& arg : owned) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  pid_t child = 0;
  // The error number comes back as the return value, not through errno.
  if (int failed = posix_spawnp(&child, pointers[0], nullptr, nullptr, pointers.data(), environ)) {
    return {std::nullopt, std::generic_category().message(failed), false};
  }
  int status = 0;
  // A signal handler can interrupt the wait; EINTR just waits again.
  while (waitpid(child, &status, 0) == -1) {
    if (errno != EINTR) return {std::nullopt, std::generic_category().message(errno), true};
  }
  if (WIFEXITED(status)) return {WEXITSTATUS(status), {}, true};
  // Recognised by `started` being true with both `exit_status` and `error` empty.
  return {std::nullopt, {}, true};  // ended by a signal
}

}  // namespace glyphery::os
