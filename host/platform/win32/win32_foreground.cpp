#include "platform/win32/win32_foreground.h"

#include <array>
#include <map>
#include <utility>

namespace glyphery::platform {
namespace {

constexpr ULONGLONG kForegroundWaitMs = 2000;
// After the keys: the other program reads the clipboard as it handles them; the page puts the
// earlier text back only once this has passed.
constexpr ULONGLONG kClipboardReadMs = 400;
constexpr UINT kPollMs = 20;

struct Paste {
  HWND target;
  std::function<void(bool)> done;
  ULONGLONG deadline;
  bool sent = false;
};

// The pastes under way, by their thread timer's id (a program has one at a time, in practice).
std::map<UINT_PTR, Paste>& pastes() {
  static std::map<UINT_PTR, Paste> under_way;
  return under_way;
}

INPUT key(WORD virtual_key, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtual_key;
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return input;
}

bool send_paste_keys() {
  std::array<INPUT, 4> keys{key(VK_CONTROL, false), key('V', false), key('V', true), key(VK_CONTROL, true)};
  return SendInput(static_cast<UINT>(keys.size()), keys.data(), sizeof(INPUT)) == keys.size();
}

void finish(UINT_PTR timer, bool sent) {
  KillTimer(nullptr, timer);
  auto found = pastes().find(timer);
  if (found == pastes().end()) return;
  auto done = std::move(found->second.done);
  pastes().erase(found);
  if (done) done(sent);
}

void CALLBACK on_paste_tick(HWND, UINT, UINT_PTR timer, DWORD) {
  auto found = pastes().find(timer);
  if (found == pastes().end()) return;
  Paste& paste = found->second;
  const ULONGLONG now = GetTickCount64();
  if (paste.sent) {
    if (now >= paste.deadline) finish(timer, true);
    return;
  }
  if (!IsWindow(paste.target)) return finish(timer, false);
  if (GetForegroundWindow() != paste.target) {
    if (now >= paste.deadline) return finish(timer, false);
    bring_to_foreground(paste.target);
    return;
  }
  if (!send_paste_keys()) return finish(timer, false);
  paste.sent = true;
  paste.deadline = now + kClipboardReadMs;
}

}  // namespace

bool bring_to_foreground(HWND window) {
  if (window == nullptr || !IsWindow(window)) return false;
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  if (SetForegroundWindow(window) && GetForegroundWindow() == window) return true;
  HWND foreground = GetForegroundWindow();
  const DWORD foreground_thread = foreground != nullptr ? GetWindowThreadProcessId(foreground, nullptr) : 0;
  const DWORD own_thread = GetCurrentThreadId();
  const bool attached = foreground_thread != 0 && foreground_thread != own_thread &&
                        AttachThreadInput(own_thread, foreground_thread, TRUE);
  BringWindowToTop(window);
  SetForegroundWindow(window);
  if (attached) AttachThreadInput(own_thread, foreground_thread, FALSE);
  return GetForegroundWindow() == window;
}

HWND foreground_window_of_another_process() {
  HWND foreground = GetForegroundWindow();
  if (foreground == nullptr) return nullptr;
  DWORD process = 0;
  GetWindowThreadProcessId(foreground, &process);
  return process == GetCurrentProcessId() ? nullptr : foreground;
}

void paste_into(HWND target, std::function<void(bool sent)> done) {
  if (target == nullptr || !IsWindow(target)) return done(false);
  bring_to_foreground(target);
  const UINT_PTR timer = SetTimer(nullptr, 0, kPollMs, on_paste_tick);
  if (timer == 0) return done(false);
  pastes()[timer] = Paste{target, std::move(done), GetTickCount64() + kForegroundWaitMs};
}

void abandon_pastes() {
  for (const auto& [timer, paste] : pastes()) KillTimer(nullptr, timer);
  pastes().clear();
}

}  // namespace glyphery::platform
