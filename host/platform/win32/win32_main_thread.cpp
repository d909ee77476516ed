// Posting work back to the window's thread: an inbox, and PostMessageW to a message-only window
// that drains it. The poster is made on the main thread, which then runs the message loop. Once
// closed, queued and later work is dropped: it would refer to a window that is gone.
//
// The inbox is shared by the poster and its window, so the window procedure never reaches a
// destroyed poster. The last reference to a poster may drop on any thread (reply functions hold it
// on workers), but only the window's own thread can destroy the window: from elsewhere the
// destructor asks that thread to do it.
#include <deque>
#include <memory>
#include <mutex>

#include "os/win32/win32_text.h"
#include "platform/backend.h"

namespace glyphery::platform {
namespace {

constexpr UINT kRunPosted = WM_APP + 1;
constexpr UINT kDestroyPoster = WM_APP + 2;
constexpr wchar_t kClassName[] = L"GlypheryMainThreadPoster";

struct Inbox {
  std::mutex mutex;
  std::deque<std::function<void()>> items;
  bool wake_pending = false;  // a kRunPosted message is on its way
  bool closed = false;
};

// Drops everything queued; the functions end outside the lock, since what they hold may post again.
void close_inbox(Inbox& inbox) {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(inbox.mutex);
    inbox.closed = true;
    dropped.swap(inbox.items);
  }
}

// Runs what was queued when the wake-up arrived, one at a time and in order. Work posted meanwhile
// asks for its own wake-up, so a steady stream of posts never keeps the window's thread from its
// other messages.
void drain(Inbox& inbox) {
  std::size_t count;
  {
    std::lock_guard lock(inbox.mutex);
    inbox.wake_pending = false;
    count = inbox.items.size();
  }
  for (; count > 0; --count) {
    std::function<void()> next;
    {
      std::lock_guard lock(inbox.mutex);
      if (inbox.closed || inbox.items.empty()) return;  // a nested drain may have run the rest
      next = std::move(inbox.items.front());
      inbox.items.pop_front();
    }
    next();
  }
}

// The window's reference to the inbox, kept in GWLP_USERDATA until the window is destroyed.
using InboxRef = std::shared_ptr<Inbox>;

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* held = reinterpret_cast<InboxRef*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  switch (message) {
    case kRunPosted:
      if (held != nullptr) {
        InboxRef inbox = *held;  // the work may destroy the poster and with it this window
        drain(*inbox);
      }
      return 0;
    case kDestroyPoster:
      DestroyWindow(window);
      return 0;
    case WM_NCDESTROY:
      if (held != nullptr) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        InboxRef inbox = std::move(*held);
        delete held;
        close_inbox(*inbox);  // work nobody ran is dropped here, on the window's thread
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

class Win32MainThreadPoster final : public MainThreadPoster {
 public:
  Win32MainThreadPoster() {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = &window_procedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kClassName;
    RegisterClassExW(&window_class);  // a second poster finds the class registered
    window_ =
        CreateWindowExW(0, kClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, window_class.hInstance, nullptr);
    if (window_ != nullptr) SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new InboxRef(inbox_)));
  }

  ~Win32MainThreadPoster() override {
    if (window_ == nullptr) return;
    if (GetWindowThreadProcessId(window_, nullptr) == GetCurrentThreadId()) {
      DestroyWindow(window_);
      return;
    }
    // Behind any wake-up already posted, so work queued before the last reference dropped still
    // runs. Should the window's thread be gone, the window went with it.
    PostMessageW(window_, kDestroyPoster, 0, 0);
  }

  void post(std::function<void()> fn) override {
    {
      std::lock_guard lock(inbox_->mutex);
      if (inbox_->closed || window_ == nullptr) return;
      inbox_->items.push_back(std::move(fn));
      // One wake-up per batch: a burst of replies must not fill the thread's message queue.
      if (inbox_->wake_pending) return;
      inbox_->wake_pending = true;
    }
    if (!PostMessageW(window_, kRunPosted, 0, 0)) {
      // The queue is full or the thread gone: the next post tries again, and finds this work queued.
      std::lock_guard lock(inbox_->mutex);
      inbox_->wake_pending = false;
    }
  }

  void close() override { close_inbox(*inbox_); }

 private:
  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
  HWND window_ = nullptr;
};

}  // namespace

std::unique_ptr<MainThreadPoster> make_main_thread_poster() { return std::make_unique<Win32MainThreadPoster>(); }

}  // namespace glyphery::platform
