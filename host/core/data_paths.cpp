/*
 * Works out the program's data folder from environment variables, giving nullopt when none is
 * usable. The two platform rules take their variables as arguments and read nothing themselves;
 * only `program_data_folder` touches the environment and picks the rule at compile time.
 */
#include "core/data_paths.h"

#include <cstdlib>

namespace glyphery {
namespace {

std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  // Copied because a later change to the environment may invalidate getenv's pointer. A variable
  // set to nothing gives an empty string, not nullopt.
  return std::string(value);
}

}  // namespace

std::optional<std::filesystem::path> linux_data_folder(const std::optional<std::string>& xdg_data_home,
                                                       const std::optional<std::string>& home) {
  // A POSIX notion of "absolute" (a leading "/"), whatever platform runs the check.
  auto absolute = [](const std::optional<std::string>& v) { return v && !v->empty() && v->front() == '/'; };
  if (absolute(xdg_data_home)) return std::filesystem::path(*xdg_data_home) / kDataFolderName;
  // A relative XDG_DATA_HOME such as "data" is passed over, so a home of "/home/u" gives
  // "/home/u/.local/share/" plus the folder name.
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
  auto folder = windows_data_folder(environment_value("APPDATA"));
  if (!folder) return std::nullopt;
  return std::filesystem::path(*folder);
#else
  return linux_data_folder(environment_value("XDG_DATA_HOME"), environment_value("HOME"));
#endif
}

}  // namespace glyphery
