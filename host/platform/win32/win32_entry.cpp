// Glyphery's entry on Windows: the same order as on Linux (services, the application description on
// the start-up thread, then the window until it closes), with the Win32 backend.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include "core/shell/app_description.h"
#include "core/runtime/cancellable_runtime.h"
#include "core/channel/channel.h"
#include "core/commands/clipboard.h"
#include "core/store/data_paths.h"
#include "core/links/external_url.h"
#include "core/commands/host_commands.h"
#include "core/runtime/startup.h"
#include "core/store/store_commands.h"
#include "core/store/store_service.h"
#include "core/runtime/task_runtime.h"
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

  // Declared so that everything outlives what may still call it at exit: the poster outlives the
  // threads that post to it, the store threads outlive the store service.
  auto poster = platform::make_main_thread_poster();
  TaskRuntime store_threads;
  CancellableRuntime downloads;
  CancellableRuntime opener_waits;
  auto clipboard = platform::make_clipboard();

  StoreService stores(program_data_folder(), store_threads);

  CommandTable all_services;
  register_clipboard_commands(all_services, *clipboard);
  register_store_commands(all_services, stores);
  CommandTable host_commands;
  register_host_commands(host_commands, HostCommandThreads{downloads, opener_waits, *poster});

  bool late_jobs = false;
  StartupSteps<AppDescription> steps;
  steps.start_thread = system_thread_starter();
  steps.build_description = [] { return build_app_description(embedded_assets()); };
  steps.run = [&](AppDescription& description) -> std::optional<std::string> {
    const CommandTable granted = granted_services(all_services, description.grant);
    const std::string token = random_token();
    Channel channel(token, granted, host_commands);
    platform::RunOptions options;
    options.channel = &channel;
    options.channel_token = token;
    if (auto data_dir = program_data_folder()) options.profile_dir = utf8_of(*data_dir / "webview");
    options.open_in_browser = [&opener_waits](const std::string& url) {
      auto started = start_url_opener(url);
      if (auto* child = std::get_if<os::ProcessId>(&started)) {
        opener_waits.spawn([id = *child](const std::atomic<bool>& cancelled) { (void)wait_url_opener(id, cancelled); });
      }
    };
    auto outcome = platform::run_application(description, options);

    // The window is gone: cancel what waits on the network or the browser, run the exit save,
    // then give the cancelled jobs a bounded time to return.
    poster->close();
    downloads.cancel();
    opener_waits.cancel();
    stores.flush_all();
    const bool downloads_ended = downloads.shutdown();
    const bool opener_waits_ended = opener_waits.shutdown();
    late_jobs = !downloads_ended || !opener_waits_ended;
    return outcome;
  };
  const int status = run_startup(steps, std::cerr);
  if (late_jobs) {
    std::cerr.flush();
    std::_Exit(status);
  }
  return status;
}
