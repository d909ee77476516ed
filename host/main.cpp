// Glyphery's entry: register the services, build the application description on the
// start-up thread, then run the window until it closes.
#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "core/shell/app_description.h"
#include "core/shell/host_services.h"
#include "core/store/data_paths.h"
#include "core/runtime/startup.h"
#include "platform/backend.h"
#include "platform/os_environment.h"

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

int main() {
  using namespace glyphery;

  HostServices services(platform::make_main_thread_poster(), platform::make_clipboard());

  bool late_jobs = false;
  StartupSteps<AppDescription> steps;
  steps.start_thread = system_thread_starter();
  steps.build_description = [] { return build_app_description(embedded_assets()); };
  steps.run = [&](AppDescription& description) -> std::optional<std::string> {
    const std::filesystem::path data_dir =
        program_data_folder().value_or(std::filesystem::path(g_get_user_data_dir()) / description.identity.identifier);
    platform::RunOptions options;
    options.channel = &services.open_channel(description.grant);
    options.channel_token = services.channel_token();
    options.profile_dir = (data_dir / "webview").string();
    options.cache_dir = (std::filesystem::path(g_get_user_cache_dir()) / description.identity.identifier).string();
    // A run from the build tree finds its icon beside the executable; an installed one through the theme.
    if (const auto build_icons = executable_dir() / "icons"; std::filesystem::is_directory(build_icons))
      options.icon_search_dir = build_icons.string();
    options.automation = automation_requested();
    options.open_in_browser = [&services](const std::string& url) { services.open_in_browser_later(url); };
    auto outcome = platform::run_application(description, options);
    late_jobs = !services.finish_after_window();
    return outcome;
  };
  const int status = run_startup(steps, std::cerr);
  if (late_jobs) {
    // A job did not stop in time; it may still touch what the destructors would free.
    std::cerr.flush();
    std::_Exit(status);
  }
  return status;
}
