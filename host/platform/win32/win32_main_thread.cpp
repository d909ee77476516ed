// Posting work back to the window's thread: a queue, and PostMessageW to a message-only window
// that drains it. The poster is made on the main thread, which then runs the message loop. Once
// closed, queued and later work is dropped: it would refer to a window that is gone.
#include <deque>
#include <mutex>

#include "os/win32/win32_text.h"
#include "platform/backend.h"

namespace glyphery::platform {
namespace {

constexpr UINT kRunPosted = WM_APP + 1;
constexpr wchar_t kClassName[] = L"GlypheryMainThreadPoster";

class Win32MainThreadPoster final : public MainThreadPoster {
 public:
  Win32MainThreadPoster() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &Win32MainThreadPoster::window_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    RegisterClassExW(&window_class);  // a second poster finds the class registered
    window_ =
        CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, window_class.hInstance, nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }

  ~Win32MainThreadPoster() override {
    if (window_ == nullptr) return;
    // A wake-up still in the queue then finds no poster.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }

  void post(std::function<void()> fn) override {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return;
      queue_.push_back(std::move(fn));
    }
    PostMessageW(window_, kRunPosted, 0, 0);
  }

  void close() override {
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
      dropped.swap(queue_);
    }
    // `dropped` ends here, outside the lock: what its functions hold may post again.
  }

 private:
  // One message per post; each runs what is queued, so a lost wake-up loses nothing.
  void run_queued() {
    for (;;) {
      std::function<void()> next;
      {
        std::lock_guard lock(mutex_);
        if (closed_ || queue_.empty()) return;
        next = std::move(queue_.front());
        queue_.pop_front();
      }
      next();
    }
  }

  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kRunPosted) {
      if (auto* self = reinterpret_cast<Win32MainThreadPoster*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        self->run_queued();
      }
      return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  HWND window_ = nullptr;
  std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  bool closed_ = false;
};

}  // namespace

std::unique_ptr<MainThreadPoster> make_main_thread_poster() { return std::make_unique<Win32MainThreadPoster>(); }

}  // namespace glyphery::platform
