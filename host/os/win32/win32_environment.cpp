// Environment, known folders, program location and threads on Windows.
#include <windows.h>
#include <knownfolders.h>
#include <process.h>
#include <shlobj.h>

#include <memory>
#include <vector>

#include "core/os/os_environment.h"
#include "os/win32/win32_text.h"

namespace glyphery::os {

std::optional<std::u16string> environment_variable_utf16(const char* name) {
  const std::wstring wide_name = win32::widen(name);
  // A missing variable and an empty one can both yield size 0. Clearing the last error first lets
  // GetLastError tell them apart without picking up a stale code.
  SetLastError(ERROR_SUCCESS);
  DWORD size = GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
  if (size == 0) {
    if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::u16string();
  }
  std::vector<wchar_t> buffer(size);
  // The sizing call counts the terminating null, this one does not: "abc" gives size 4, then
  // length 3. A length of `size` or more means the value has outgrown the buffer.
  const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), buffer.data(), size);
  if (length >= size) return std::nullopt;  // changed between the calls
  return std::u16string(buffer.begin(), buffer.begin() + length);
}

std::optional<std::string> environment_variable(const char* name) {
  auto value = environment_variable_utf16(name);
  if (!value) return std::nullopt;
  // wchar_t is 16 bits on Windows, so the units can be viewed in place. A value with an unpaired
  // surrogate comes back as nullopt, just like an unset variable.
  return win32::narrow_strict(std::wstring_view(reinterpret_cast<const wchar_t*>(value->data()), value->size()));
}

namespace {

std::optional<std::filesystem::path> known_folder(REFKNOWNFOLDERID id) {
  PWSTR folder = nullptr;
  if (FAILED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &folder))) {
    // The shell allocates the string and leaves freeing it to the caller, on failure as well.
    if (folder != nullptr) CoTaskMemFree(folder);
    return std::nullopt;
  }
  std::filesystem::path path(folder);
  CoTaskMemFree(folder);
  return path;
}

}  // namespace

std::optional<std::filesystem::path> roaming_app_data_folder() { return known_folder(FOLDERID_RoamingAppData); }

std::optional<std::filesystem::path> local_app_data_folder() { return known_folder(FOLDERID_LocalAppData); }

std::optional<std::filesystem::path> executable_path() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    // A path that does not fit is cut and the returned length equals the buffer size, so only a
    // smaller length is complete. The buffer grows from 260 to 520, 1040 and so on.
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::nullopt;
    if (length < buffer.size()) return std::filesystem::path(std::wstring(buffer.data(), length));
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<std::string> run_thread_with_stack(std::size_t stack_bytes, std::function<void()> body) {
  auto* task = new std::function<void()>(std::move(body));
  // The reservation flag makes stack_bytes the address space set aside for the stack; without it
  // the number would be the amount committed at the start. _beginthreadex, unlike _beginthread,
  // leaves the handle open, so it can be waited on and must be closed here.
  const uintptr_t thread = _beginthreadex(
      nullptr, static_cast<unsigned>(stack_bytes),
      [](void* arg) -> unsigned {
        std::unique_ptr<std::function<void()>> fn(static_cast<std::function<void()>*>(arg));
        (*fn)();
        return 0;
      },
      task, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == 0) {
    const DWORD code = GetLastError();
    delete task;
    return win32::describe_error(code);
  }
  // The body has finished when this returns, so it may use the caller's locals.
  WaitForSingleObject(reinterpret_cast<HANDLE>(thread), INFINITE);
  CloseHandle(reinterpret_cast<HANDLE>(thread));
  return std::nullopt;
}

}  // namespace glyphery::os
