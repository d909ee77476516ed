/*
 * Closes the window through one-way states: request_close arms the time limit and asks the page,
 * and the answer, the page's death or the timer ends the wait through close().
 */
#include "core/shell/close_handshake.h"

#include <utility>

namespace glyphery {

void CloseHandshake::attach(Hooks hooks, std::chrono::milliseconds limit) {
  hooks_ = std::move(hooks);
  limit_ = limit;
}

void CloseHandshake::request_close(bool page_can_answer) {
  if (state_ != State::open) return;
  if (!page_can_answer || !hooks_.ask_page || !hooks_.start_timer) return close();
  state_ = State::waiting;
  // The timer first: should asking the page fail, the limit still holds.
  hooks_.start_timer(limit_, [this] {
    if (state_ == State::waiting) close();
  });
  hooks_.ask_page();
}

void CloseHandshake::page_flushed() {
  if (state_ == State::waiting) close();
}

void CloseHandshake::page_gone() {
  if (state_ == State::waiting) close();
}

void CloseHandshake::close() {
  // Set before the hook, so a call arriving from inside it closes nothing twice.
  state_ = State::closed;
  if (hooks_.close_window) hooks_.close_window();
}

}  // namespace glyphery
