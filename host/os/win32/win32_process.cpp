// Starting a program on Windows: CreateProcessW with a finished command line, then wait.
#include <vector>

#include "core/os/os_process.h"
#include "os/win32/win32_text.h"

namespace glyphery::os {

ProcessStart start_command_line(const std::string& command_line) {
  // cmd.exe from the system folder, never one found in the working folder.
  wchar_t system_folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(system_folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {std::nullopt, win32::describe_last_error("system folder")};
  std::wstring application = std::wstring(system_folder, length) + L"\\cmd.exe";

  std::wstring line = win32::widen(command_line);
  std::vector<wchar_t> mutable_line(line.begin(), line.end());
  mutable_line.push_back(L'\0');

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_HIDE;  // the interpreter's console stays out of sight
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(application.c_str(), mutable_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return {std::nullopt, win32::describe_error(GetLastError())};
  }
  CloseHandle(process.hThread);
  return {reinterpret_cast<ProcessId>(process.hProcess), {}};
}

namespace {

// Waits up to `milliseconds` for the process; none while it still runs, else its end (handle closed).
std::optional<ProcessEnd> wait_process(ProcessId id, DWORD milliseconds) {
  const HANDLE process = reinterpret_cast<HANDLE>(id);
  const DWORD waited = WaitForSingleObject(process, milliseconds);
  if (waited == WAIT_TIMEOUT) return std::nullopt;
  ProcessEnd end{std::nullopt, {}, true};
  DWORD status = 0;
  if (waited != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &status)) {
    end.error = win32::describe_error(GetLastError());
  } else {
    end.exit_status = static_cast<int>(status);
  }
  CloseHandle(process);
  return end;
}

}  // namespace

std::optional<ProcessEnd> poll_process(ProcessId process) { return wait_process(process, 0); }

ProcessEnd run_command_line_and_wait(const std::string& command_line) {
  const ProcessStart started = start_command_line(command_line);
  if (!started.process) return {std::nullopt, started.error, false};
  return *wait_process(*started.process, INFINITE);
}

}  // namespace glyphery::os
