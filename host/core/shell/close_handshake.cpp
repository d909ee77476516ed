/*
 * Runs a close or a hide as one wait: begin arms the timer and asks the page, and whichever comes
 * first of the answer, the page's end or the timer reaches finish, which acts on hiding_.
 */
#include "core/shell/close_handshake.h"

#include <utility>

namespace glyphery {

void CloseHandshake::attach(Hooks hooks, std::chrono::milliseconds limit) {
  hooks_ = std::move(hooks);
  limit_ = limit;
}

void CloseHandshake::request_close(bool page_can_answer) {
  if (state_ == State::waiting) {
    hiding_ = false;  // the wait under way now ends in the close
    return;
  }
  if (state_ != State::open) return;
  hiding_ = false;
  begin(page_can_answer);
}

void CloseHandshake::request_hide(bool page_can_answer) {
  if (state_ != State::open) return;
  hiding_ = true;
  begin(page_can_answer);
}

void CloseHandshake::begin(bool page_can_answer) {
  if (!page_can_answer || !hooks_.ask_page || !hooks_.start_timer) return finish();
  // Set before the hooks run: an answer that arrives inside ask_page would be ignored while the
  // state is still open.
  state_ = State::waiting;
  // A hide answered early may leave its timer pending; if a close has since begun wait 2, timer 1
  // does nothing.
  const unsigned wait = ++wait_;
  // The timer first: should asking the page fail, the limit still holds.
  hooks_.start_timer(limit_, [this, wait] {
    if (state_ == State::waiting && wait_ == wait) finish();
  });
  hooks_.ask_page();
}

void CloseHandshake::page_flushed() {
  if (state_ == State::waiting) finish();
}

void CloseHandshake::page_gone() {
  if (state_ == State::waiting) finish();
}

void CloseHandshake::finish() {
  if (hiding_) {
    state_ = State::open;
    hiding_ = false;
    if (hooks_.hide_window) hooks_.hide_window();
    return;
  }
  state_ = State::closed;
  if (hooks_.close_window) hooks_.close_window();
}

}  // namespace glyphery
