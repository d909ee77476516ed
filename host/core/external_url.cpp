/*
 * Opens a web address by spawning an opener program through the POSIX process calls and polling
 * for its end. start_url_opener validates and spawns, wait_url_opener reaps the child, and
 * open_external_url chains the two for callers that can block. A pid from the first half should go
 * to the second once, since a child that has been reaped cannot be waited for again.
 */
#include "core/external_url.h"

#include <cerrno>
#include <spawn.h>
#include <sys/wait.h>
#include <chrono>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace glyphery {

bool has_web_address_prefix(std::string_view url) {
  return url.starts_with("https://") || url.starts_with("http://");
}

std::variant<pid_t, Outcome> start_url_opener(std::string_view url, const std::string& opener) {
  if (!has_web_address_prefix(url)) return Outcome::failure("invalid_url");
  std::string address(url);
  // The argument is passed as a C string, so an embedded NUL would silently cut the address short.
  if (address.find('\0') != std::string::npos) return Outcome::failure("invalid_url");

  std::string program = opener;
  // The pointers refer to the local copies, which must stay alive and unchanged until the spawn
  // call returns.
  std::vector<char*> argv{program.data(), address.data(), nullptr};
  pid_t child = 0;
  // posix_spawnp returns the error number itself, so errno is not consulted here.
  if (int failed = posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv.data(), environ)) {
    return Outcome::failure(std::generic_category().message(failed));
  }
  return child;
}

std::optional<Outcome> wait_url_opener(pid_t child, const std::atomic<bool>& cancelled) {
  using namespace std::chrono_literals;
  int status = 0;
  for (;;) {
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    // A result of 0 means the child still runs; that and an interrupted call both go on to the
    // next round.
    if (ended == -1 && errno != EINTR) return Outcome::failure(std::generic_category().message(errno));
    if (cancelled.load()) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Outcome::success();
  return Outcome::failure("open_url_failed");
}

Outcome open_external_url(std::string_view url, const std::string& opener) {
  auto started = start_url_opener(url, opener);
  if (auto* failed = std::get_if<Outcome>(&started)) return std::move(*failed);
  const std::atomic<bool> never{false};
  return *wait_url_opener(std::get<pid_t>(started), never);
}

std::string windows_open_url_command_line(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string line = R"(cmd.exe /d /e:ON /v:OFF /s /c "start "" ")";
  for (char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    // A double quote (0x22) comes out as "%%cd:~,%22", which cmd reduces to "%22".
    if (c == '"' || byte < 0x20 || byte == 0x7F) {
      line += "%%cd:~,%";
      line.push_back(kHex[byte >> 4]);
      line.push_back(kHex[byte & 0xF]);
    } else if (c == '%') {
      line += "%%cd:~,%";
    } else {
      line.push_back(c);
    }
  }
  line += R"("")";
  return line;
}

}  // namespace glyphery
