// The main window and the message loop: size, minimum, title, icon and DPI handling are the
// window's own; whoever fills the client area hears of its size, focus and moves.
#include "platform/win32/win32_window.h"

#include "os/win32/win32_text.h"

namespace glyphery::platform {
namespace {

constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;  // frame, title bar, minimise, maximise, close, resizable
constexpr DWORD kExStyle = WS_EX_APPWINDOW;

// The outer size that gives a client area of `width` x `height` device-independent pixels at `dpi`.
SIZE outer_size(int width, int height, UINT dpi) {
  RECT rect{0, 0, MulDiv(width, static_cast<int>(dpi), 96), MulDiv(height, static_cast<int>(dpi), 96)};
  AdjustWindowRectExForDpi(&rect, kStyle, FALSE, kExStyle, dpi);
  return {rect.right - rect.left, rect.bottom - rect.top};
}

// The client area behind the web view: the window's colour, and the notice centred on it when
// there is one (the web view is hidden then).
void paint_client(HWND window, HDC dc, const MainWindow* state) {
  RECT client;
  GetClientRect(window, &client);
  FillRect(dc, &client, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  if (state == nullptr || state->notice.empty()) return;
  const UINT dpi = GetDpiForWindow(window);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  HFONT font = nullptr;
  if (SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
    font = CreateFontIndirectW(&metrics.lfMessageFont);
  }
  const HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  const int margin = MulDiv(24, static_cast<int>(dpi), 96);
  RECT text{client.left + margin, 0, client.right - margin, 0};
  const UINT format = DT_CENTER | DT_WORDBREAK | DT_NOPREFIX;
  DrawTextW(dc, state->notice.c_str(), -1, &text, format | DT_CALCRECT);
  const int height = text.bottom - text.top;
  text = {client.left + margin, (client.bottom - height) / 2, client.right - margin, (client.bottom + height) / 2};
  DrawTextW(dc, state->notice.c_str(), -1, &text, format);
  if (font != nullptr) {
    SelectObject(dc, previous);
    DeleteObject(font);
  }
}

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* state = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case WM_NCCREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      break;
    }
    case WM_GETMINMAXINFO:
      if (state != nullptr) {
        const SIZE minimum =
            outer_size(state->description->min_width, state->description->min_height, GetDpiForWindow(window));
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        info->ptMinTrackSize = {minimum.cx, minimum.cy};
        return 0;
      }
      break;
    case WM_DPICHANGED: {
      // The system suggests the rectangle that keeps the window's size in device-independent pixels.
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      if (state != nullptr && state->on_resized && wparam != SIZE_MINIMIZED) state->on_resized(window);
      break;
    case WM_MOVE:
      if (state != nullptr && state->on_moved) state->on_moved(window);
      break;
    case WM_SETFOCUS:
      if (state != nullptr && state->on_focused) {
        state->on_focused(window);
        return 0;
      }
      break;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      paint_client(window, paint.hdc, state);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_PRINTCLIENT:
      paint_client(window, reinterpret_cast<HDC>(wparam), state);
      return 0;
    case WM_CLOSE:
      if (state != nullptr && state->on_close && state->on_close(window)) return 0;
      break;
    case WM_TIMER:
      if (state != nullptr && state->on_timer) {
        state->on_timer(window, wparam);
        return 0;
      }
      break;
    case WM_HOTKEY:
      if (state != nullptr && state->on_hotkey) {
        state->on_hotkey(window, static_cast<int>(wparam));
        return 0;
      }
      break;
    case WM_ENDSESSION:
      if (wparam != FALSE && state != nullptr && state->on_session_end) state->on_session_end(window);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

std::variant<HWND, std::string> create_main_window(MainWindow* state) {
  const WindowDescription& description = *state->description;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_HREDRAW | CS_VREDRAW;
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = instance;
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                                     GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  window_class.hIconSm =
      static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                    GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  window_class.lpszClassName = kMainWindowClass;
  if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return win32::describe_last_error("register window class");
  }

  // Created at the system's DPI; a window that lands on a monitor of another DPI is resized below.
  const SIZE size = outer_size(description.width, description.height, GetDpiForSystem());
  const std::wstring title = win32::widen(description.title);
  HWND window = CreateWindowExW(kExStyle, kMainWindowClass, title.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                size.cx, size.cy, nullptr, nullptr, instance, state);
  if (window == nullptr) return win32::describe_last_error("create window");
  const UINT dpi = GetDpiForWindow(window);
  if (dpi != GetDpiForSystem()) {
    const SIZE scaled = outer_size(description.width, description.height, dpi);
    SetWindowPos(window, nullptr, 0, 0, scaled.cx, scaled.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return window;
}

void show_notice(HWND window, MainWindow* state, std::string_view text) {
  state->notice = win32::widen(text);
  InvalidateRect(window, nullptr, TRUE);
}

void pump_until_destroyed(HWND window, std::chrono::milliseconds limit) {
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(limit.count());
  MSG message;
  while (IsWindow(window) != FALSE) {
    const ULONGLONG now = GetTickCount64();
    if (now >= deadline) return;
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) == FALSE) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(deadline - now), QS_ALLINPUT);
      continue;
    }
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

std::optional<std::string> run_message_loop() {
  MSG message;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) return std::nullopt;  // WM_QUIT: the window closed
    if (got == -1) return win32::describe_last_error("message loop");
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace glyphery::platform
