// The system clipboard's plain text (CF_UNICODETEXT), UTF-8 on our side.
#include <cstring>

#include "os/win32/win32_text.h"
#include "platform/backend.h"

namespace glyphery::platform {
namespace {

constexpr wchar_t kClassName[] = L"GlypheryClipboardOwner";

// Another program may hold the clipboard for a moment; try a few times before giving up.
bool open_clipboard(HWND owner) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(10);
  }
  return false;
}

class Win32ClipboardBackend final : public ClipboardBackend {
 public:
  Win32ClipboardBackend() {
    // Setting data needs an owner window; a message-only one serves.
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    RegisterClassExW(&window_class);
    owner_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, window_class.hInstance, nullptr);
  }
  ~Win32ClipboardBackend() override {
    if (owner_ != nullptr) DestroyWindow(owner_);
  }

  void write_text(const std::string& text, Reply reply) override {
    const std::wstring wide = win32::widen(text);
    const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (memory == nullptr)
      return reply(Outcome::failure("clipboard_write_failed: " + win32::describe_error(GetLastError())));
    void* target = GlobalLock(memory);
    std::memcpy(target, wide.c_str(), bytes);
    GlobalUnlock(memory);

    if (!open_clipboard(owner_)) {
      GlobalFree(memory);
      return reply(Outcome::failure("clipboard_unavailable"));
    }
    std::string failure;
    if (!EmptyClipboard()) {
      failure = win32::describe_error(GetLastError());
    } else if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
      failure = win32::describe_error(GetLastError());
    } else {
      memory = nullptr;  // the clipboard owns it now
    }
    CloseClipboard();
    if (memory != nullptr) GlobalFree(memory);
    if (!failure.empty()) return reply(Outcome::failure("clipboard_write_failed: " + failure));
    reply(Outcome::success());
  }

  void read_text(Reply reply) override {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return reply(Outcome::failure("clipboard_empty"));
    if (!open_clipboard(owner_)) return reply(Outcome::failure("clipboard_unavailable"));
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data == nullptr) {
      const std::string failure = win32::describe_error(GetLastError());
      CloseClipboard();
      return reply(Outcome::failure("clipboard_read_failed: " + failure));
    }
    std::string text;
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      // The data may lack its terminator; never read past the block.
      const size_t capacity = GlobalSize(data) / sizeof(wchar_t);
      text = win32::narrow(std::wstring_view(wide, wcsnlen(wide, capacity)));
      GlobalUnlock(data);
    }
    CloseClipboard();
    reply(Outcome::success(text));
  }

 private:
  HWND owner_ = nullptr;
};

}  // namespace

std::unique_ptr<ClipboardBackend> make_clipboard() { return std::make_unique<Win32ClipboardBackend>(); }

}  // namespace glyphery::platform
