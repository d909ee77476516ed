#include "core/store/data_paths.h"

#include "core/os/os_environment.h"
#include "core/utf8_path.h"

namespace glyphery {

std::optional<std::filesystem::path> linux_data_folder(const std::optional<std::string>& xdg_data_home,
                                                       const std::optional<std::string>& home) {
  // A POSIX notion of "absolute" (a leading "/"), whatever platform runs the check.
  auto absolute = [](const std::optional<std::string>& v) { return v && !v->empty() && v->front() == '/'; };
  if (absolute(xdg_data_home)) return std::filesystem::path(*xdg_data_home) / kDataFolderName;
  if (absolute(home)) return std::filesystem::path(*home) / ".local" / "share" / kDataFolderName;
  return std::nullopt;
}

std::optional<std::string> windows_data_folder(const std::optional<std::string>& appdata) {
  if (!appdata || appdata->empty()) return std::nullopt;
  std::string folder = *appdata;
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  folder += kDataFolderName;
  folder += '\\';
  return folder;
}

std::optional<std::filesystem::path> program_data_folder() {
#if defined(_WIN32)
  // The known folder RoamingAppData is what %APPDATA% names; the variable serves when the shell
  // cannot answer (a service account, a stripped-down system).
  std::optional<std::string> appdata;
  if (auto known = os::roaming_app_data_folder()) appdata = utf8_of(*known);
  else appdata = os::environment_variable("APPDATA");
  auto folder = windows_data_folder(appdata);
  if (!folder) return std::nullopt;
  return path_from_utf8(*folder);
#else
  return linux_data_folder(os::environment_variable("XDG_DATA_HOME"), os::environment_variable("HOME"));
#endif
}

}  // namespace glyphery
