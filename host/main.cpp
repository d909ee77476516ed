// Glyphery's entry: register the services, build the application description on the
// start-up thread, then run the window until it closes.
#include <glib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include "core/app_description.h"
#include "core/channel.h"
#include "core/clipboard.h"
#include "core/data_paths.h"
#include "core/external_url.h"
#include "core/host_commands.h"
#include "core/store_commands.h"
#include "core/store_service.h"
#include "core/startup.h"
#include "core/task_runtime.h"
#include "platform/backend.h"

namespace {

std::string random_token() {
  std::random_device device;
  std::string token;
  const char* digits = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) token += digits[device() % 16];
  return token;
}

std::filesystem::path executable_dir() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path(".") : path.parent_path();
}

bool automation_requested() {
  const char* value = std::getenv("GLYPHERY_AUTOMATION");
  return value && std::string_view(value) == "1";
}

}  // namespace

int main() {
  using namespace glyphery;

  TaskRuntime runtime;
  auto poster = platform::make_main_thread_poster();
  auto clipboard = platform::make_clipboard();

  StoreService stores(program_data_folder(), runtime);

  CommandTable all_services;
  register_clipboard_commands(all_services, *clipboard);
  register_store_commands(all_services, stores);
  CommandTable host_commands;
  register_host_commands(host_commands, runtime, *poster);

  StartupSteps<AppDescription> steps;
  steps.start_thread = posix_thread_starter();
  steps.build_description = [] { return build_app_description(embedded_assets()); };
  steps.run = [&](AppDescription& description) -> std::optional<std::string> {
    CommandTable granted;
    for (const auto& name : description.grant) {
      if (const Handler* handler = all_services.find(name)) {
        if (auto* sync = std::get_if<SyncHandler>(handler)) granted.add_sync(name, *sync);
        else granted.add_async(name, std::get<AsyncHandler>(*handler));
      }
    }
    const std::string token = random_token();
    Channel channel(token, granted, host_commands);
    const std::filesystem::path data_dir =
        program_data_folder().value_or(std::filesystem::path(g_get_user_data_dir()) / description.identity.identifier);
    platform::RunOptions options;
    options.channel = &channel;
    options.channel_token = token;
    options.profile_dir = (data_dir / "webview").string();
    options.cache_dir = (std::filesystem::path(g_get_user_cache_dir()) / description.identity.identifier).string();
    // A run from the build tree finds its icon beside the executable; an installed one through the theme.
    if (const auto build_icons = executable_dir() / "icons"; std::filesystem::is_directory(build_icons))
      options.icon_search_dir = build_icons.string();
    options.automation = automation_requested();
    options.open_in_browser = [](const std::string& url) { open_external_url(url); };
    auto outcome = platform::run_application(description, options);
    stores.flush_all();  // the exit save, with whatever the interface had set
    return outcome;
  };
  return run_startup(steps, std::cerr);
}
