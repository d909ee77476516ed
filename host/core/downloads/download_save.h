// Writing a finished download so that a failure never leaves a partial file under the real name.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace glyphery {

// Writes `bytes` to a new temporary file in the target's folder, then renames it over `target`,
// replacing an existing file. Returns the system's description of the error, or nullopt.
std::optional<std::string> write_file_replacing(const std::filesystem::path& target, std::string_view bytes);

}  // namespace glyphery
