/*
 * Finds the user's Downloads folder. On Linux the answer comes from XDG_DOWNLOAD_DIR, then the
 * user-dirs.dirs file, then "Downloads" under HOME, and a configured folder that is HOME itself is
 * swapped for that fallback. The environment and the file reader are passed in as functions, so
 * the search itself touches the system directly only to compare folders. On Windows the folder is
 * built from USERPROFILE.
 */
#include "core/downloads/downloads_dir.h"

#include <fstream>
#include <sstream>
#include <system_error>

#include "core/os/os_environment.h"
#include "core/text/utf8.h"
#include "core/utf8_path.h"

namespace glyphery {
namespace {

bool is_ascii_space(char c) { return c == ' ' || c == '\t'; }

// "/home/u/./" and "/home/u" name the same folder; so do two paths the file system finds to be one
// (through a symlink, say).
std::filesystem::path without_trailing_separator(const std::filesystem::path& path) {
  std::filesystem::path normal = path.lexically_normal();
  // "/home/u/" normalises with an empty last part, which `parent_path` removes. The root "/" has
  // no relative part and is left as it is.
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

bool is_same_folder(const std::filesystem::path& a, const std::filesystem::path& b) {
  // Comparing the text first also works for folders that don't exist, where `equivalent` reports
  // an error and the answer is "different".
  if (without_trailing_separator(a) == without_trailing_separator(b)) return true;
  std::error_code error;
  return std::filesystem::equivalent(a, b, error) && !error;
}

}  // namespace

EnvLookup process_environment() {
  return [](const char* name) { return os::environment_variable(name); };
}

std::optional<std::string> read_text_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  // An empty file makes the insertion fail on `content`, not on `in`, so it still returns an empty
  // string; nullopt is kept for a file that can't be opened or read.
  if (in.bad()) return std::nullopt;
  return content.str();
}

// Reads lines of the form XDG_DOWNLOAD_DIR="..." without running a shell. Malformed lines are
// skipped, and the last well-formed one wins, as a later assignment would in a shell.
std::optional<std::string> parse_user_dirs_download_dir(std::string_view content, std::string_view home) {
  static constexpr std::string_view kKey = "XDG_DOWNLOAD_DIR";
  std::optional<std::string> found;
  std::size_t line_start = 0;
  // With `<=` a last line without a line break is still handled; `line_start` then becomes size +
  // 1 and ends the loop.
  while (line_start <= content.size()) {
    std::size_t line_end = content.find('\n', line_start);
    if (line_end == std::string_view::npos) line_end = content.size();
    std::string_view line = content.substr(line_start, line_end - line_start);
    line_start = line_end + 1;

    std::size_t p = 0;
    while (p < line.size() && is_ascii_space(line[p])) ++p;
    if (line.substr(p, kKey.size()) != kKey) continue;
    p += kKey.size();
    while (p < line.size() && is_ascii_space(line[p])) ++p;
    // Also rejects longer names: XDG_DOWNLOAD_DIRS passes the prefix test but has an "S" where "="
    // must stand.
    if (p >= line.size() || line[p] != '=') continue;
    ++p;
    while (p < line.size() && is_ascii_space(line[p])) ++p;
    if (p >= line.size() || line[p] != '"') continue;
    ++p;

    std::string value;
    // The character after $HOME must end the name, so "$HOMEX/a" is refused. With home "/home/u",
    // "$HOME/dl" starts the value as "/home/u" and leaves `p` at the slash, from where the loop
    // adds "/dl".
    if (line.substr(p, 5) == "$HOME" && (p + 5 < line.size()) && (line[p + 5] == '/' || line[p + 5] == '"')) {
      value = std::string(home);
      p += 5;
    } else if (p >= line.size() || line[p] != '/') {
      continue;  // only home-relative or absolute values are meaningful
    }
    bool closed = false;
    for (; p < line.size(); ++p) {
      if (line[p] == '"') {
        closed = true;
        break;
      }
      // A backslash is dropped and the next character taken as it is, so \" adds a quote instead
      // of closing the value.
      if (line[p] == '\\' && p + 1 < line.size()) ++p;
      value.push_back(line[p]);
    }
    // A value with no closing quote is discarded, and an earlier good one stays.
    if (closed) found = std::move(value);
  }
  return found;
}

std::optional<std::filesystem::path> xdg_downloads_dir(const EnvLookup& env, const FileReader& read_file) {
  const std::optional<std::string> home = env("HOME");
  if (!home || !is_valid_utf8(*home)) return std::nullopt;
  const std::filesystem::path fallback = std::filesystem::path(*home) / "Downloads";
  // xdg-user-dirs points the download folder at HOME once the folder was removed; saving there
  // would let a download named ".bashrc" replace the user's own.
  auto unless_home = [&](const std::filesystem::path& folder) {
    return is_same_folder(folder, *home) ? fallback : folder;
  };

  if (auto direct = env("XDG_DOWNLOAD_DIR"); direct && !direct->empty() && direct->front() == '/') {
    return unless_home(*direct);
  }

  std::filesystem::path config_home;
  // A relative or empty XDG_CONFIG_HOME is ignored in favour of ".config" under HOME.
  if (auto config = env("XDG_CONFIG_HOME"); config && !config->empty() && config->front() == '/') {
    config_home = *config;
  } else {
    config_home = std::filesystem::path(*home) / ".config";
  }
  if (auto content = read_file(config_home / "user-dirs.dirs")) {
    if (auto configured = parse_user_dirs_download_dir(*content, *home)) return unless_home(*configured);
  }
  return fallback;
}

// Converts UTF-16 to UTF-8 while joining. An unpaired surrogate has no valid UTF-8 form, so it
// gives nullopt rather than a changed path.
std::optional<std::string> windows_downloads_dir(const std::optional<std::u16string>& userprofile) {
  if (!userprofile) return std::nullopt;
  std::string folder;
  const std::u16string& units = *userprofile;
  for (std::size_t i = 0; i < units.size(); ++i) {
    char32_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::nullopt;
      // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The
      // `++i` consumes the second half, so the loop does not meet it alone.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (units[++i] - 0xDC00);
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return std::nullopt;
    }
    append_utf8(folder, unit);
  }
  // Joining follows Windows paths: no separator after an empty value or one that already ends in one.
  const bool drive_only = folder.size() == 2 && folder[1] == ':';  // "C:" joins as "C:Downloads"
  if (!folder.empty() && !drive_only && folder.back() != '\\' && folder.back() != '/') folder.push_back('\\');
  return folder + "Downloads";
}

std::optional<std::filesystem::path> current_downloads_dir() {
#if defined(_WIN32)
  auto folder = windows_downloads_dir(os::environment_variable_utf16("USERPROFILE"));
  if (!folder) return std::nullopt;
  return path_from_utf8(*folder);
#else
  return xdg_downloads_dir(process_environment(), read_text_file);
#endif
}

}  // namespace glyphery
