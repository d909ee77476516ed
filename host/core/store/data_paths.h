// Where the program keeps its files: the per-user data folder named after the application
// identifier. Pure functions of the environment values, so every platform's rule is testable
// on any machine; `program_data_folder` applies the rule of the platform it was built for.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace glyphery {

inline constexpr std::string_view kDataFolderName = "com.quorvel.glyphery";

// Linux: "$XDG_DATA_HOME/com.quorvel.glyphery", or "$HOME/.local/share/com.quorvel.glyphery" when
// XDG_DATA_HOME is unset, empty or relative (the XDG rule ignores relative values). None when
// neither gives an absolute folder.
std::optional<std::filesystem::path> linux_data_folder(const std::optional<std::string>& xdg_data_home,
                                                       const std::optional<std::string>& home);

// Windows: "%APPDATA%\com.quorvel.glyphery\" (the roaming application data folder), as text so
// that it can be built and checked off Windows. None when APPDATA is unset or empty.
std::optional<std::string> windows_data_folder(const std::optional<std::string>& appdata);

// The data folder of this run, from the environment; none when it cannot be found.
std::optional<std::filesystem::path> program_data_folder();

}  // namespace glyphery
