// Glyphery's entry on Windows: the web view's profile folder; the run itself (services,
// description, window) is run_program's, as on Linux.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/os/os_environment.h"
#include "core/shell/command_line.h"
#include "core/store/data_paths.h"
#include "core/utf8_path.h"
#include "platform/program.h"
#include "platform/win32/webview2_policy.h"
#include "platform/win32/win32_console.h"
#include "program_version.h"

int main() {
  using namespace glyphery;
  // The arguments are decided before anything starts, as on Linux (core/shell/command_line).
  const std::vector<std::string> argument_texts = platform::command_line_arguments();
  const std::vector<std::string_view> arguments(argument_texts.begin(), argument_texts.end());
  if (const auto early = early_exit_for(arguments, "glyphery", version::kText)) {
    platform::print_to_console(early->text, early->to_error_stream);
    return early->status;
  }
  return platform::run_program([](const AppDescription&, platform::RunOptions& options) {
    // The web view's profile is this machine's alone: the local, not the roaming, data folder.
    if (auto local = os::local_app_data_folder()) {
      options.profile_dir =
          utf8_of(*local / path_from_utf8(kDataFolderName) / path_from_utf8(platform::webview2::kProfileFolderName));
    }
  });
}
