#include "core/external_url.h"

#include <vector>

#include "platform/os_process.h"

namespace glyphery {

bool has_web_address_prefix(std::string_view url) {
  return url.starts_with("https://") || url.starts_with("http://");
}

Outcome open_external_url(std::string_view url, const std::string& opener) {
  if (!has_web_address_prefix(url)) return Outcome::failure("invalid_url");
  std::string address(url);
  if (address.find('\0') != std::string::npos) return Outcome::failure("invalid_url");

#if defined(_WIN32)
  (void)opener;
  const os::ProcessEnd ended = os::run_command_line_and_wait(windows_open_url_command_line(address));
#else
  const os::ProcessEnd ended = os::run_program_and_wait({opener, address});
#endif
  if (!ended.error.empty()) return Outcome::failure(ended.error);
  if (ended.exit_status == 0) return Outcome::success();
  return Outcome::failure("open_url_failed");
}

std::string windows_open_url_command_line(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string line = R"(cmd.exe /d /e:ON /v:OFF /s /c "start "" ")";
  for (char c : url) {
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
