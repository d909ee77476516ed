// The `open_external_url` command: hand a web address to the user's default browser.
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/os/os_process.h"
#include "core/outcome.h"

namespace glyphery {

// True when `url`, unchanged, begins with "https://" or "http://" (exact bytes, no case folding).
bool has_web_address_prefix(std::string_view url);

// Checks the prefix ("invalid_url", no process started), then runs `opener` (looked up on PATH)
// with the address as its only argument, never through a shell, and waits for it; on Windows it
// runs the command line below instead (`opener` is not used there). Exit status 0
// succeeds with null; any other ending fails with "open_url_failed"; when it cannot be started or
// waited for, the system's description of the error.
Outcome open_external_url(std::string_view url, const std::string& opener = "xdg-open");

// The two halves of `open_external_url`, so that the window's thread only starts the opener:
// Debian's xdg-open may keep the browser in the foreground for as long as it runs.
// Checks the prefix and starts the opener; the started process, or the failure outcome.
std::variant<os::ProcessId, Outcome> start_url_opener(std::string_view url, const std::string& opener = "xdg-open");
// Waits for a started opener and yields its outcome; none when `cancelled` was raised first
// (checked every few milliseconds; the opener is then left to run).
std::optional<Outcome> wait_url_opener(os::ProcessId child, const std::atomic<bool>& cancelled);

// The Windows command line that opens `url` through cmd's "start":
//   cmd.exe /d /e:ON /v:OFF /s /c "start "" "<url>""
// The address sits inside double quotes, where "&", "|", "<", ">", "^" and the like are plain
// text; each "%" becomes "%%cd:~,%" (an empty slice of the always-set CD) so no variable
// expands; a double quote or a control character, which could end the quotes or the command,
// is percent-encoded, as a browser would. AutoRun, delayed expansion ("!") and the extensions
// that the "%" form needs are pinned by the switches.
std::string windows_open_url_command_line(std::string_view url);

}  // namespace glyphery
