// Glyphery's entry on Linux: the web view's profile, cache and icon folders; the run itself
// (services, description, window) is run_program's.
#include <glib.h>

#include <cstdlib>
#include <filesystem>

#include "core/os/os_environment.h"
#include "core/store/data_paths.h"
#include "platform/program.h"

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
  return platform::run_program([](const AppDescription& description, platform::RunOptions& options) {
    const std::filesystem::path data_dir =
        program_data_folder().value_or(std::filesystem::path(g_get_user_data_dir()) / description.identity.identifier);
    options.profile_dir = (data_dir / "webview").string();
    options.cache_dir = (std::filesystem::path(g_get_user_cache_dir()) / description.identity.identifier).string();
    // A run from the build tree finds its icon beside the executable; an installed one through the theme.
    if (const auto build_icons = executable_dir() / "icons"; std::filesystem::is_directory(build_icons))
      options.icon_search_dir = build_icons.string();
    options.automation = automation_requested();
  });
}
