#include "platform/win32/win32_instance.h"

#include <utility>

#include "os/win32/win32_text.h"

namespace glyphery::platform {
namespace {

// A copy that does not answer within this (hung, or busy in a modal loop) is taken for none.
constexpr UINT kAnswerWaitMs = 5000;

LRESULT CALLBACK listener_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* listener = reinterpret_cast<InstanceListener*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_COPYDATA && listener != nullptr)
    return listener->on_copy_data(reinterpret_cast<const COPYDATASTRUCT*>(lparam));
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

InstanceNames instance_names(std::string_view instance_name) {
  const std::wstring name = win32::widen(instance_name);
  return {.mutex = L"Local\\" + name, .window_class = name + L"-instance"};
}

std::optional<InstanceCommand> instance_request_of(const COPYDATASTRUCT* data) {
  if (data == nullptr || data->dwData != kInstanceRequestTag) return std::nullopt;
  if (data->cbData == 0 || data->cbData > kInstanceRequestLimit || data->lpData == nullptr) return std::nullopt;
  std::string_view line(static_cast<const char*>(data->lpData), data->cbData);
  if (line.ends_with('\n')) line.remove_suffix(1);
  return decode_instance_command(line);
}

InstanceAnswer send_to_running_copy(const InstanceNames& names, InstanceCommand command) {
  HWND window = FindWindowExW(HWND_MESSAGE, nullptr, names.window_class.c_str(), nullptr);
  if (window == nullptr) return InstanceAnswer::nobody;
  // This start is the user's action: the running copy may bring its window to the front for it.
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != 0) AllowSetForegroundWindow(process);
  std::string line = encode_instance_command(command);
  COPYDATASTRUCT data{kInstanceRequestTag, static_cast<DWORD>(line.size()), line.data()};
  DWORD_PTR result = 0;
  if (SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG | SMTO_BLOCK,
                          kAnswerWaitMs, &result) == 0) {
    return InstanceAnswer::nobody;
  }
  if (static_cast<LRESULT>(result) == kInstanceAcceptedResult) return InstanceAnswer::accepted;
  if (static_cast<LRESULT>(result) == kInstanceDeclinedResult) return InstanceAnswer::declined;
  return InstanceAnswer::nobody;
}

InstanceListener::InstanceListener(InstanceNames names, std::function<bool(InstanceCommand)> handle)
    : names_(std::move(names)), handle_(std::move(handle)) {
  listen();
}

InstanceListener::~InstanceListener() {
  if (window_ != nullptr) {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
  if (mutex_ != nullptr) {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
}

bool InstanceListener::listen() {
  if (window_ != nullptr || names_.mutex.empty()) return window_ != nullptr;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, names_.mutex.c_str());
  if (mutex == nullptr) return false;
  // Owned by this thread from now on; a copy that ended without releasing it leaves it abandoned,
  // which hands it over as well.
  const DWORD waited = WaitForSingleObject(mutex, 0);
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    CloseHandle(mutex);  // another live copy owns it: that one is reached
    return false;
  }
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = listener_procedure;
  window_class.hInstance = instance;
  window_class.lpszClassName = names_.window_class.c_str();
  RegisterClassExW(&window_class);  // a second listener of this process finds it registered
  HWND window =
      CreateWindowExW(0, names_.window_class.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
  if (window == nullptr) {
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    return false;
  }
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  mutex_ = mutex;
  window_ = window;
  return true;
}

LRESULT InstanceListener::on_copy_data(const COPYDATASTRUCT* data) {
  const auto command = instance_request_of(data);
  if (!command) return 0;  // not ours: someone else's message, or garbage
  return handle_ && handle_(*command) ? kInstanceAcceptedResult : kInstanceDeclinedResult;
}

}  // namespace glyphery::platform
