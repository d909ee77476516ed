/*
 * Converts text between UTF-8 and UTF-16 for Win32 calls and turns system error codes into
 * readable UTF-8. Each conversion calls the system twice, once to measure and once to fill. Both
 * narrowing functions share one helper and differ in whether malformed input fails or is replaced.
 */
#include "os/win32/win32_text.h"

namespace glyphery::win32 {

std::wstring widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  // The length is passed explicitly, so the view needs no terminating null and none is counted in
  // the result.
  const int size = static_cast<int>(utf8.size());
  const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(units), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), units);
  return wide;
}

static std::optional<std::string> convert(std::wstring_view utf16, DWORD flags) {
  // The system call rejects a length of zero by returning 0, which would look like a failed
  // conversion below.
  if (utf16.empty()) return std::string();
  const int size = static_cast<int>(utf16.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, flags, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  if (bytes == 0) return std::nullopt;
  std::string text(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, flags, utf16.data(), size, text.data(), bytes, nullptr, nullptr);
  return text;
}

std::optional<std::string> narrow_strict(std::wstring_view utf16) { return convert(utf16, WC_ERR_INVALID_CHARS); }

std::string narrow(std::wstring_view utf16) { return convert(utf16, 0).value_or(std::string()); }

std::string describe_error(DWORD code) {
  wchar_t* buffer = nullptr;
  // With ALLOCATE_BUFFER the system stores a pointer to its own memory in `buffer`, to be released
  // with LocalFree. IGNORE_INSERTS leaves placeholders such as %1 as they are, since no arguments
  // are given.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message(buffer != nullptr ? buffer : L"", length);
  if (buffer != nullptr) LocalFree(buffer);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' ')) {
    message.pop_back();
  }
  if (message.empty()) return "error " + std::to_string(code);
  return narrow(message);
}

std::string describe_last_error(const char* step) {
  // Read first: building the strings may call the system and change the last error.
  const DWORD code = GetLastError();
  return std::string(step) + ": " + describe_error(code);
}

}  // namespace glyphery::win32
