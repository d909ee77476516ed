// Glyphery's entry on Windows: the same order as on Linux (services, the application description on
// the start-up thread, then the window until it closes), with the Win32 backend.
#include <filesystem>
#include <iostream>
#include <random>

#include "core/app_description.h"
#include "core/channel.h"
#include "core/clipboard.h"
#include "core/data_paths.h"
#include "core/external_url.h"
#include "core/host_commands.h"
#include "core/startup.h"
#include "core/store_commands.h"
#include "core/store_service.h"
#include "core/task_runtime.h"
#include "core/utf8_path.h"
#include "platform/backend.h"

namespace {

std::string random_token() {
  std::random_device device;
  std::string token;
  const char* digits = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) token += digits[device() % 16];
  return token;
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
  steps.start_thread = system_thread_starter();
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
    platform::RunOptions options;
    options.channel = &channel;
    options.channel_token = token;
    if (auto data_dir = program_data_folder()) options.profile_dir = utf8_of(*data_dir / "webview");
    options.open_in_browser = [](const std::string& url) { open_external_url(url); };
    auto outcome = platform::run_application(description, options);
    stores.flush_all();  // the exit save, with whatever the interface had set
    return outcome;
  };
  return run_startup(steps, std::cerr);
}
