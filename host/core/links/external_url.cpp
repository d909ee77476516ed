/*
 * Opens a web address through the process layer, so the only platform choice left is how the
 * opener is launched. Control runs from the prefix check to the launch, then to a polling loop
 * that turns the process's end into an Outcome. The launch returns at once, which lets a caller do
 * the waiting on another thread.
 */
#include "core/links/external_url.h"

#include <chrono>
#include <thread>
#include <vector>

#include "core/os/os_process.h"

namespace glyphery {

bool has_web_address_prefix(std::string_view url) { return url.starts_with("https://") || url.starts_with("http://"); }

std::variant<os::ProcessId, Outcome> start_url_opener(std::string_view url, const std::string& opener) {
  if (!has_web_address_prefix(url)) return Outcome::failure("invalid_url");
  std::string address(url);
  // Checked before either launch, as both hand the address on as text that a NUL could end early.
  if (address.find('\0') != std::string::npos) return Outcome::failure("invalid_url");

#if defined(_WIN32)
  (void)opener;
  const os::ProcessStart started = os::start_command_line(windows_open_url_command_line(address));
#else
  const os::ProcessStart started = os::start_program({opener, address});
#endif
  if (!started.process) return Outcome::failure(started.error);
  return *started.process;
}

std::optional<Outcome> wait_url_opener(os::ProcessId child, const std::atomic<bool>& cancelled) {
  using namespace std::chrono_literals;
  for (;;) {
    // Polling comes before the cancel check, so an opener that has already ended still yields its
    // real outcome. The function returns on the first end reported, because the process may not be
    // polled after that.
    if (std::optional<os::ProcessEnd> ended = os::poll_process(child)) {
      if (!ended->error.empty()) return Outcome::failure(ended->error);
      // After an abnormal end exit_status is empty, which compares unequal to 0 and so falls
      // through to the failure.
      if (ended->exit_status == 0) return Outcome::success();
      return Outcome::failure("open_url_failed");
    }
    if (cancelled.load()) return std::nullopt;
    std::this_thread::sleep_for(20ms);
  }
}

Outcome open_external_url(std::string_view url, const std::string& opener) {
  auto started = start_url_opener(url, opener);
  if (auto* failed = std::get_if<Outcome>(&started)) return std::move(*failed);
  const std::atomic<bool> never{false};
  // The flag is never raised, so the wait cannot yield an empty optional and the dereference is
  // valid.
  return *wait_url_opener(std::get<os::ProcessId>(started), never);
}

std::string windows_open_url_command_line(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string line = R"(cmd.exe /d /e:ON /v:OFF /s /c "start "" ")";
  for (char c : url) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass for control
    // characters without this cast.
    const auto byte = static_cast<unsigned char>(c);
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
