// The program's run, the same on every system: the services, the application description built on
// the start-up thread, then the window until it closes. Each entry adds only what differs per
// system (profile, cache and icon folders, automation) through `system_options`.
#pragma once

#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <utility>

#include "core/runtime/startup.h"
#include "core/shell/app_description.h"
#include "core/shell/host_services.h"
#include "platform/backend.h"

namespace glyphery::platform {

inline int run_program(const std::function<void(const AppDescription&, RunOptions&)>& system_options) {
  HostServices services(make_main_thread_poster(), make_clipboard());

  bool late_jobs = false;
  StartupSteps<AppDescription> steps;
  steps.start_thread = system_thread_starter();
  steps.build_description = [] { return build_app_description(embedded_assets()); };
  steps.run = [&](AppDescription& description) -> std::optional<std::string> {
    RunOptions options;
    options.channel = &services.open_channel(description.grant, description.refused_services);
    options.channel_token = services.channel_token();
    options.open_in_browser = [&services](const std::string& url) { services.open_in_browser_later(url); };
    options.close = &services.close_handshake();
    options.presence = &services.window_presence();
    options.attach_desktop = [&services](DesktopHooks hooks) { services.attach_desktop(std::move(hooks)); };
    options.session_ending = [&services] { services.save_before_session_end(); };
    system_options(description, options);
    auto outcome = run_application(description, options);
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

}  // namespace glyphery::platform
