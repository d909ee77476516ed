// Glyphery's entry on Linux: the request to a copy already running (a plain start, `--toggle`,
// `--quit`), the web view's profile, cache and icon folders; the run itself (services,
// description, window) is run_program's.
#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string_view>
#include <vector>

#include "core/os/os_environment.h"
#include "core/shell/command_line.h"
#include "core/shell/instance_command.h"
#include "core/shell/test_endpoints.h"
#include "core/store/data_paths.h"
#include "platform/gtk/gtk_instance.h"
#include "platform/gtk/gtk_libcurl.h"
#include "platform/program.h"
#include "program_version.h"

namespace {

std::filesystem::path executable_dir() {
  auto path = glyphery::os::executable_path();
  return path ? path->parent_path() : std::filesystem::path(".");
}

bool automation_requested() {
  const char* value = std::getenv("GLYPHERY_AUTOMATION");
  return value && std::string_view(value) == "1";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace glyphery;
  // The arguments are read here, before GTK: GtkApplication would refuse the ones it does not
  // know and needs a display even to say so. run_application hands GTK none of them.
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  if (const auto early = early_exit_for(arguments, "glyphery", version::kText, RunningCopyOptions::present)) {
    (early->to_error_stream ? std::cerr : std::cout) << early->text << std::flush;
    return early->status;
  }
  // What is left is a plain start, `--toggle` or `--quit`. GTK never sees the arguments.
  const std::optional<InstanceCommand> requested = requested_instance_command(arguments);
  const std::optional<std::filesystem::path> data_folder = program_data_folder();
  const std::string socket =
      instance_socket_path(g_get_user_runtime_dir(), data_folder ? data_folder->string() : std::string()).value_or("");
  if (!socket.empty()) {
    const auto answer = platform::send_to_running_copy(socket, requested.value_or(InstanceCommand::show));
    // The running copy shows (or hides, or ends) its window; with keepRunning off it declines and
    // this start runs as a process of its own.
    if (answer == platform::InstanceAnswer::accepted) return 0;
  }
  if (requested == InstanceCommand::quit) return 0;  // nothing runs that could be ended
  // This start runs the program: libcurl loads beside GTK's start instead of at the first command.
  platform::preload_libcurl();
  // Automation mode comes from the environment alone: WebKitWebDriver starts the binary without
  // arguments, so a test cannot ask for it on the command line.
  const bool automation = automation_requested();
  const char* endpoints_value = std::getenv(kTestEndpointsVariable);
  TestEndpointsChoice endpoints = test_endpoints_choice(
      automation, endpoints_value ? std::optional<std::string_view>(endpoints_value) : std::nullopt);
  if (endpoints.error) {
    // A test that asked for its own servers must not quietly reach the built-in ones instead.
    std::cerr << "glyphery: " << *endpoints.error << "\n";
    return 101;
  }
  return platform::run_program([&](const AppDescription& description, platform::RunOptions& options) {
    const std::filesystem::path data_dir =
        program_data_folder().value_or(std::filesystem::path(g_get_user_data_dir()) / description.identity.identifier);
    options.profile_dir = (data_dir / "webview").string();
    options.cache_dir = (std::filesystem::path(g_get_user_cache_dir()) / description.identity.identifier).string();
    // A run from the build tree finds its icon beside the executable; an installed one through the theme.
    if (const auto build_icons = executable_dir() / "icons"; std::filesystem::is_directory(build_icons))
      options.icon_search_dir = build_icons.string();
    options.automation = automation;
    options.test_endpoints_script = endpoints.script.value_or("");
    options.instance_address = socket;
  });
}
