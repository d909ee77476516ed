/*
 * Runs the build step on a thread with a chosen stack size, then the run step on the calling
 * thread, and turns every failure into a message on `err` and the fatal status.
 */
#include "core/runtime/startup.h"

#include <exception>

#include "core/os/os_environment.h"

namespace glyphery {

ThreadStarter system_thread_starter() {
  return [](std::size_t stack_bytes, std::function<void()> body) {
    return os::run_thread_with_stack(stack_bytes, std::move(body));
  };
}

int run_startup_erased(const ThreadStarter& start_thread, const std::function<void()>& build,
                       const std::function<std::optional<std::string>()>& run, std::ostream& err) {
  bool build_failed = false;
  std::string build_error;
  // Capturing locals by reference relies on the starter returning only after the body has ended.
  auto thread_error = start_thread(kStartupStackBytes, [&] {
    // An exception leaving a thread's body would end the process, so it is carried out through
    // these locals.
    try {
      build();
    } catch (const std::exception& e) {
      build_failed = true;
      build_error = e.what();
    } catch (...) {
      build_failed = true;
    }
  });
  if (thread_error) {
    err << "unable to create thread with 8MiB stack: " << *thread_error << '\n';
    return kFatalExitStatus;
  }
  if (build_failed) {
    err << "building the application description failed" << (build_error.empty() ? "" : ": ") << build_error << '\n';
    return kFatalExitStatus;
  }
  // What the run step throws (a random source, a file-system call) is fatal too, not terminate().
  std::optional<std::string> run_error;
  try {
    // Reached only after a successful build, because run_startup dereferences the description that
    // the build step fills.
    run_error = run();
  } catch (const std::exception& e) {
    run_error = e.what();
  } catch (...) {
    run_error = "unknown error";
  }
  if (run_error) {
    err << "running the application failed: " << *run_error << '\n';
    return kFatalExitStatus;
  }
  return 0;
}

}  // namespace glyphery
