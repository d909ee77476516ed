// Where downloads are saved: the user's Downloads folder, found the desktop's way.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace glyphery {

// Reads one environment variable as bytes; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
// Reads a whole file; nullopt when it cannot be read.
using FileReader = std::function<std::optional<std::string>(const std::filesystem::path&)>;

EnvLookup process_environment();
std::optional<std::string> read_text_file(const std::filesystem::path& path);

// The XDG download directory. Nullopt (the folder is unavailable) when HOME is not set or is not
// valid UTF-8. Otherwise, in this order: an absolute XDG_DOWNLOAD_DIR from the environment, the
// XDG_DOWNLOAD_DIR line of "user-dirs.dirs" in the XDG config folder, or HOME joined with
// "Downloads" (an empty HOME gives the relative folder "Downloads"). A configured folder that is
// HOME itself, however written or linked, is replaced by HOME joined with "Downloads" too.
std::optional<std::filesystem::path> xdg_downloads_dir(const EnvLookup& env, const FileReader& read_file);

// The value of the last usable XDG_DOWNLOAD_DIR line of a user-dirs.dirs text: "$HOME/..." is
// resolved against `home`, an absolute path is taken as it is, anything else is ignored.
std::optional<std::string> parse_user_dirs_download_dir(std::string_view content, std::string_view home);

// The Windows rule: USERPROFILE (as UTF-16) joined with "Downloads", as UTF-8 text. Nullopt when
// the variable is not set or holds an unpaired surrogate.
std::optional<std::string> windows_downloads_dir(const std::optional<std::u16string>& userprofile);

// The folder for this process: on Windows the USERPROFILE rule, elsewhere the XDG rule over the
// real environment and files.
std::optional<std::filesystem::path> current_downloads_dir();

}  // namespace glyphery
