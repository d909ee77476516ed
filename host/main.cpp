// Glyphery's entry: register the services, build the application description on the
// start-up thread, then run the window until it closes.
#include <glib.h>

#include <cstdlib>
#include <atomic>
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
#include "core/store/store_commands.h"
#include "core/store/store_service.h"
#include "core/runtime/startup.h"
#include "core/runtime/task_runtime.h"
#include "platform/backend.h"
#include "platform/os_environment.h"

namespace {

std::string random_token() {
  std::random_device device;
  std::string token;
  const char* digits = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) token += digits[device() % 16];
  return token;
}

std::filesystem::path executable_dir() {
  auto path = glyphery::os::executable_path();
  return path ? path->parent_path() : std::filesystem::path(".");
}

bool automation_requested() {
  const char* value = std::getenv("GLYPHERY_AUTOMATION");
  return value && std::string_view(value) == "1";
}

// The navigation lock's new windows: the opener starts now and is waited for elsewhere, so the
// window never waits for a browser that xdg-open keeps in the foreground.
void open_in_browser_later(const std::string& url, glyphery::CancellableRuntime& opener_waits) {
  auto started = glyphery::start_url_opener(url);
  if (auto* child = std::get_if<glyphery::os::ProcessId>(&started)) {
    opener_waits.spawn([pid = *child](const std::atomic<bool>& cancelled) { (void)glyphery::wait_url_opener(pid, cancelled); });
  }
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
    options.open_in_browser = [&opener_waits](const std::string& url) { open_in_browser_later(url, opener_waits); };
    auto outcome = platform::run_application(description, options);

    // The window is gone and nobody waits for answers any more: transfers and opener waits are
    // cancelled, so a stalled server cannot keep the process; the exit save runs with whatever
    // the interface had set (the store has threads of its own), then the cancelled jobs get a
    // bounded time to return.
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
    // A job did not stop in time; it may still touch what the destructors would free.
    std::cerr.flush();
    std::_Exit(status);
  }
  return status;
}
