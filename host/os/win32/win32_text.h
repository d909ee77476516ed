// UTF-8 <-> UTF-16 at the Win32 boundary, and the system's error texts as UTF-8.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace glyphery::win32 {

// Invalid UTF-8 sequences become U+FFFD.
std::wstring widen(std::string_view utf8);
// Nullopt when `utf16` holds an unpaired surrogate.
std::optional<std::string> narrow_strict(std::wstring_view utf16);
// Unpaired surrogates become U+FFFD.
std::string narrow(std::wstring_view utf16);

// FormatMessageW's text for `code`, without the trailing line break; "error N" when it has none.
std::string describe_error(DWORD code);
// "<step>: <description of GetLastError()>".
std::string describe_last_error(const char* step);

}  // namespace glyphery::win32
