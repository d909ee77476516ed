#include "core/shell/window_presence.h"

namespace glyphery {

bool WindowPresence::can_hide() const { return settings().keep_running && hooks_.reachable && hooks_.reachable(); }

void WindowPresence::close_requested() {
  if (can_hide()) close_.request_hide(page_can_answer());
  else close_.request_close(page_can_answer());
}

bool WindowPresence::hide_requested() {
  if (!can_hide()) return false;
  if (shown()) close_.request_hide(page_can_answer());
  return true;
}

void WindowPresence::quit_requested() { close_.request_close(page_can_answer()); }

void WindowPresence::toggle() {
  if (!shown() || !(hooks_.active && hooks_.active())) show();
  else if (can_hide()) close_.request_hide(page_can_answer());
}

bool WindowPresence::command(InstanceCommand command) {
  if (command == InstanceCommand::quit) {
    quit_requested();
    return true;
  }
  if (!settings().keep_running) return false;
  if (command == InstanceCommand::toggle) toggle();
  else show();
  return true;
}

}  // namespace glyphery
