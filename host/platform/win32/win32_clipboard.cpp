// The system clipboard's plain text (CF_UNICODETEXT), UTF-8 on our side.
//
// Another program may hold the clipboard for a moment. The backend is used on the window's thread,
// which must not sleep while it waits: an operation that finds the clipboard taken is queued and
// tried again from a timer on the owner window, a few times, before it is answered with
// "clipboard_unavailable". Operations keep their order; while some wait, later ones queue behind.
#include <cstring>
#include <deque>

#include "os/win32/win32_text.h"
#include "platform/backend.h"

namespace glyphery::platform {
namespace {

constexpr wchar_t kClassName[] = L"GlypheryClipboardOwner";
constexpr UINT_PTR kRetryTimer = 1;
constexpr UINT kRetryIntervalMs = 50;
constexpr int kOpenAttempts = 20;  // about a second in all

// Runs with the clipboard open (and closes it), or without it once the attempts are used up.
using ClipboardOperation = std::function<void(bool opened)>;

void write_opened(const std::wstring& wide, const Reply& reply) {
  const size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
  std::string failure;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) {
    failure = win32::describe_error(GetLastError());
  } else if (void* target = GlobalLock(memory); target == nullptr) {
    failure = win32::describe_error(GetLastError());
  } else {
    std::memcpy(target, wide.c_str(), bytes);
    GlobalUnlock(memory);
    if (!EmptyClipboard()) {
      failure = win32::describe_error(GetLastError());
    } else if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) {
      failure = win32::describe_error(GetLastError());
    } else {
      memory = nullptr;  // the clipboard owns it now
    }
  }
  CloseClipboard();
  if (memory != nullptr) GlobalFree(memory);
  if (!failure.empty()) return reply(Outcome::failure("clipboard_write_failed: " + failure));
  reply(Outcome::success());
}

void read_opened(const Reply& reply) {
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
  } else {
    const std::string failure = win32::describe_error(GetLastError());
    CloseClipboard();
    return reply(Outcome::failure("clipboard_read_failed: " + failure));
  }
  CloseClipboard();
  reply(Outcome::success(text));
}

class Win32ClipboardBackend final : public ClipboardBackend {
 public:
  Win32ClipboardBackend() {
    // Setting data needs an owner window; a message-only one serves, and carries the retry timer.
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &Win32ClipboardBackend::window_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    RegisterClassExW(&window_class);
    owner_ = CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, window_class.hInstance, nullptr);
    if (owner_ != nullptr) SetWindowLongPtrW(owner_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }

  ~Win32ClipboardBackend() override {
    if (owner_ != nullptr) {
      SetWindowLongPtrW(owner_, GWLP_USERDATA, 0);
      DestroyWindow(owner_);
    }
    // Whoever still waits gets an answer.
    std::deque<Waiting> waiting;
    waiting.swap(waiting_);
    for (auto& operation : waiting) operation.run(false);
  }

  void write_text(const std::string& text, Reply reply) override {
    enqueue([wide = win32::widen(text), reply = std::move(reply)](bool opened) {
      if (!opened) return reply(Outcome::failure("clipboard_unavailable"));
      write_opened(wide, reply);
    });
  }

  void read_text(Reply reply) override {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT)) return reply(Outcome::failure("clipboard_empty"));
    enqueue([reply = std::move(reply)](bool opened) {
      if (!opened) return reply(Outcome::failure("clipboard_unavailable"));
      read_opened(reply);
    });
  }

 private:
  struct Waiting {
    ClipboardOperation run;
    int attempts = 0;
  };

  void enqueue(ClipboardOperation operation) {
    waiting_.push_back({std::move(operation), 0});
    if (!running_ && !retry_set_) run_waiting();  // otherwise it runs in its turn
  }

  // Runs the operations in order until the clipboard is taken; then sets the timer to try again.
  void run_waiting() {
    running_ = true;
    while (!waiting_.empty()) {
      Waiting& front = waiting_.front();
      const bool opened = OpenClipboard(owner_);
      if (!opened && ++front.attempts < kOpenAttempts && owner_ != nullptr &&
          SetTimer(owner_, kRetryTimer, kRetryIntervalMs, nullptr) != 0) {
        retry_set_ = true;
        break;
      }
      ClipboardOperation run = std::move(front.run);
      waiting_.pop_front();
      run(opened);  // may enqueue again; it then waits behind the rest
    }
    running_ = false;
  }

  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_TIMER && wparam == kRetryTimer) {
      KillTimer(window, kRetryTimer);
      if (auto* self = reinterpret_cast<Win32ClipboardBackend*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        self->retry_set_ = false;
        if (!self->running_) self->run_waiting();
      }
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  HWND owner_ = nullptr;
  std::deque<Waiting> waiting_;
  bool running_ = false;    // run_waiting is on the stack (an operation's reply may enqueue)
  bool retry_set_ = false;  // the retry timer is set
};

}  // namespace

std::unique_ptr<ClipboardBackend> make_clipboard() { return std::make_unique<Win32ClipboardBackend>(); }

}  // namespace glyphery::platform
