// Glyphery's entry on Windows: the same order as on Linux (services, the application description on
// the start-up thread, then the window until it closes), with the Win32 backend.
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "core/shell/app_description.h"
#include "core/shell/host_services.h"
#include "core/store/data_paths.h"
#include "core/runtime/startup.h"
#include "core/utf8_path.h"
#include "platform/backend.h"
#include "platform/os_environment.h"
#include "platform/win32/webview2_policy.h"

int main() {
  using namespace glyphery;

  HostServices services(platform::make_main_thread_poster(), platform::make_clipboard());

  bool late_jobs = false;
  StartupSteps<AppDescription> steps;
  steps.start_thread = system_thread_starter();
  steps.build_description = [] { return build_app_description(embedded_assets()); };
  steps.run = [&](AppDescription& description) -> std::optional<std::string> {
    platform::RunOptions options;
    options.channel = &services.open_channel(description.grant);
    options.channel_token = services.channel_token();
    // The web view's profile is this machine's alone: the local, not the roaming, data folder.
    if (auto local = os::local_app_data_folder()) {
      options.profile_dir = utf8_of(*local / path_from_utf8(kDataFolderName) /
                                    path_from_utf8(platform::webview2::kProfileFolderName));
    }
    options.open_in_browser = [&services](const std::string& url) { services.open_in_browser_later(url); };
    auto outcome = platform::run_application(description, options);
    late_jobs = !services.finish_after_window();
    return outcome;
  };
  const int status = run_startup(steps, std::cerr);
  if (late_jobs) {
    std::cerr.flush();
    std::_Exit(status);
  }
  return status;
}
