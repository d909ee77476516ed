// Environment, program location and threads on POSIX systems.
#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/os/os_environment.h"

namespace glyphery::os {

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Reads the kernel's link to the running binary, so the result does not depend on argv[0] or the
// working folder. A link that cannot be read gives nullopt rather than an exception.
std::optional<std::filesystem::path> executable_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  return path;
}

std::optional<std::string> run_thread_with_stack(std::size_t stack_bytes, std::function<void()> body) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, stack_bytes);
  pthread_t thread;
  // pthread_create hands over one plain pointer, so the body moves to the heap. The new thread
  // owns it once it starts; if creation fails nobody else will free it, hence the delete below.
  auto* task = new std::function<void()>(std::move(body));
  if (rc == 0) {
    rc = pthread_create(
        &thread, &attr,
        [](void* arg) -> void* {
          std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(arg));
          (*fn)();
          return nullptr;
        },
        task);
  }
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete task;
    return std::string(std::strerror(rc));
  }
  // Joining makes the call synchronous: the body has run and been destroyed before this returns,
  // so it may refer to the caller's locals.
  pthread_join(thread, nullptr);
  return std::nullopt;
}

}  // namespace glyphery::os
