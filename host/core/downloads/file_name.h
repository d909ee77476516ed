// Turns the name the page asks for into a safe single file name inside the Downloads folder.
#pragma once

#include <string>
#include <string_view>

namespace glyphery {

// Used when nothing is left of the requested name.
inline constexpr std::string_view kFallbackDownloadFileName = "emoji.gif";

// Trims Unicode white space from both ends, then replaces every character other than an ASCII
// letter, an ASCII digit, "-", "." or "_" by one "_" (a multi-byte character is one character;
// an invalid UTF-8 byte counts as one). Path separators therefore never survive.
std::string clean_download_file_name(std::string_view requested);

}  // namespace glyphery
