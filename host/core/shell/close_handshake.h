// What happens when the user asks the window to close: the page is first asked to write what
// still waits for its debounce (the recent list, the emoji size), and the window goes once it
// answers or once the time limit has passed, whichever comes first, and exactly once. A hung or
// missing page never keeps the window open for longer than the limit. A hide (the window closed
// while the program keeps running) flushes the same way and leaves the window ready for the next
// request.
//
// Platform-free: a backend supplies the hooks (send the event to the page, start a one-shot
// timer, destroy the window) and feeds in the close requests, the page's answer and the timer.
// Everything runs on the window's thread.
#pragma once

#include <chrono>
#include <functional>

namespace glyphery {

// The DOM event the host dispatches on the page's window, and the host command by which the page
// answers once its pending writes have reached the host.
inline constexpr const char* kCloseRequestEvent = "glyphery-close-request";
inline constexpr const char* kPageFlushedCommand = "page_flushed";
inline constexpr std::chrono::milliseconds kPageFlushLimit{500};

class CloseHandshake {
 public:
  struct Hooks {
    std::function<void()> ask_page;  // dispatch kCloseRequestEvent in the page
    // Calls `fire` once after `delay`, unless the window is gone by then (the backend cancels it).
    std::function<void(std::chrono::milliseconds delay, std::function<void()> fire)> start_timer;
    std::function<void()> close_window;  // the real close; the backend's close request is not raised again
    std::function<void()> hide_window;   // the window leaves the screen; the process and the page stay
  };

  enum class State { open, waiting, closed };

  // Hooks may be attached after construction: the channel's command exists before the window.
  void attach(Hooks hooks, std::chrono::milliseconds limit = kPageFlushLimit);

  // A close request: the title bar, the window manager, the page's own window.close(). With
  // `page_can_answer` false (no interface loaded, or its process gone) the window closes at once.
  // Repeated requests while the page is asked change nothing.
  void request_close(bool page_can_answer = true);

  // Like a close request, but the window is hidden once the page has answered, and the handshake is
  // open again. A close request while a hide waits turns it into a close; a hide request while a
  // close waits changes nothing.
  void request_hide(bool page_can_answer = true);

  // The page's answer; ignored unless a close waits for it.
  void page_flushed();

  // The page's process died: a close that waits for its answer goes at once, as no answer can come.
  void page_gone();

  State state() const { return state_; }

 private:
  void begin(bool page_can_answer);
  void finish();

  Hooks hooks_;
  std::chrono::milliseconds limit_ = kPageFlushLimit;
  State state_ = State::open;  // forward to closed; a finished hide goes back from waiting to open
  bool hiding_ = false;        // what the wait ends in: a hide, or the close
  unsigned wait_ = 0;          // numbers the waits, so that an earlier wait's timer finds it is over
};

}  // namespace glyphery
