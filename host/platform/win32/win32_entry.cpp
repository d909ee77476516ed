// Glyphery's entry on Windows: the request to a copy already running (a plain start, `--toggle`,
// `--quit`), the web view's profile folder; the run itself (services, description, window) is
// run_program's, as on Linux.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/os/os_environment.h"
#include "core/shell/command_line.h"
#include "core/shell/instance_command.h"
#include "core/store/data_paths.h"
#include "core/utf8_path.h"
#include "platform/program.h"
#include "platform/win32/webview2_policy.h"
#include "platform/win32/win32_console.h"
#include "platform/win32/win32_instance.h"
#include "program_version.h"

int main() {
  using namespace glyphery;
  // The arguments are decided before anything starts, as on Linux (core/shell/command_line).
  const std::vector<std::string> argument_texts = platform::command_line_arguments();
  const std::vector<std::string_view> arguments(argument_texts.begin(), argument_texts.end());
  if (const auto early = early_exit_for(arguments, "glyphery", version::kText, RunningCopyOptions::present)) {
    platform::print_to_console(early->text, early->to_error_stream);
    return early->status;
  }
  // What is left is a plain start, `--toggle` or `--quit`.
  const std::optional<InstanceCommand> requested = requested_instance_command(arguments);
  const std::optional<std::filesystem::path> data_folder = program_data_folder();
  const std::string instance = data_folder ? instance_name(utf8_of(*data_folder)) : std::string();
  if (!instance.empty()) {
    const auto answer =
        platform::send_to_running_copy(platform::instance_names(instance), requested.value_or(InstanceCommand::show));
    // The running copy shows (or hides, or ends) its window; with keepRunning off it declines and
    // this start runs as a process of its own.
    if (answer == platform::InstanceAnswer::accepted) return 0;
  }
  if (requested == InstanceCommand::quit) return 0;  // nothing runs that could be ended
  return platform::run_program([&instance](const AppDescription&, platform::RunOptions& options) {
    // The web view's profile is this machine's alone: the local, not the roaming, data folder.
    if (auto local = os::local_app_data_folder()) {
      options.profile_dir =
          utf8_of(*local / path_from_utf8(kDataFolderName) / path_from_utf8(platform::webview2::kProfileFolderName));
    }
    options.instance_address = instance;
  });
}
