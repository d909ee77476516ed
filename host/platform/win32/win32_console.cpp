#include "platform/win32/win32_console.h"

#include <windows.h>
#include <shellapi.h>

#include "os/win32/win32_text.h"

namespace glyphery::platform {

std::vector<std::string> command_line_arguments() {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(win32::narrow(wide[i]));
  LocalFree(wide);
  return arguments;
}

void print_to_console(std::string_view text, bool to_error_stream) {
  HANDLE handle = GetStdHandle(to_error_stream ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  bool opened = false;
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    // Not redirected: the console of the shell that started the program, if there is one.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) return;
    handle =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return;
    opened = true;
  }
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    // A console takes UTF-16 whatever its code page.
    const std::wstring wide = win32::widen(text);
    DWORD written = 0;
    WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    DWORD written = 0;
    WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
  if (opened) CloseHandle(handle);
}

}  // namespace glyphery::platform
