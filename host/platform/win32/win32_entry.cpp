// Glyphery's entry on Windows: the web view's profile folder; the run itself (services,
// description, window) is run_program's, as on Linux.
#include <filesystem>

#include "core/os/os_environment.h"
#include "core/store/data_paths.h"
#include "core/utf8_path.h"
#include "platform/program.h"
#include "platform/win32/webview2_policy.h"

int main() {
  using namespace glyphery;
  return platform::run_program([](const AppDescription&, platform::RunOptions& options) {
    // The web view's profile is this machine's alone: the local, not the roaming, data folder.
    if (auto local = os::local_app_data_folder()) {
      options.profile_dir =
          utf8_of(*local / path_from_utf8(kDataFolderName) / path_from_utf8(platform::webview2::kProfileFolderName));
    }
  });
}
