// The start-up order: build the application description on a thread with an 8 MiB stack
// that the main thread joins, then run the application. Every fatal path ends with 101.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace glyphery {

inline constexpr int kFatalExitStatus = 101;
inline constexpr std::size_t kStartupStackBytes = 8 * 1024 * 1024;

// Runs `body` on a new thread with the given stack size and waits for it.
// Yields the system's error text when the thread cannot be started.
using ThreadStarter = std::function<std::optional<std::string>(std::size_t stack_bytes, std::function<void()> body)>;

// The operating system's threads (core/os/os_environment.h).
ThreadStarter system_thread_starter();

template <typename Description>
struct StartupSteps {
  ThreadStarter start_thread;
  std::function<Description()> build_description;               // may throw
  std::function<std::optional<std::string>(Description&)> run;  // error text when running failed
};

int run_startup_erased(const ThreadStarter& start_thread, const std::function<void()>& build,
                       const std::function<std::optional<std::string>()>& run, std::ostream& err);

template <typename Description>
int run_startup(const StartupSteps<Description>& steps, std::ostream& err) {
  std::optional<Description> description;
  return run_startup_erased(
      steps.start_thread, [&] { description.emplace(steps.build_description()); },
      [&] { return steps.run(*description); }, err);
}

}  // namespace glyphery
