// The foreground on Windows for the typing flow: bringing a window to the front within the
// system's foreground rules, the window a summon came from, and pasting into it (Ctrl+V sent with
// SendInput once it has the foreground).
#pragma once

#include <windows.h>

#include <functional>

namespace glyphery::platform {

// SetForegroundWindow, and where the foreground lock refuses it, once more with this thread's
// input attached to the foreground window's thread (AttachThreadInput), as a thread that shares
// the foreground thread's input state may change the active window. A minimised window is
// restored first. Whether `window` has the foreground now.
bool bring_to_foreground(HWND window);

// The foreground window, unless it is one of this process's own (or there is none).
HWND foreground_window_of_another_process();

// Gives the foreground to `target`, waits until it has it, sends Ctrl+V and leaves the other
// program a moment to read the clipboard (Windows does not tell when it has). `done` runs once on
// this thread, from its message loop: true once the keys were sent; false when `target` is gone,
// never got the foreground within two seconds (nothing was typed anywhere) or the keys could not
// be sent.
void paste_into(HWND target, std::function<void(bool sent)> done);

// The window is gone: pastes under way stop, and their `done` is dropped without a call.
void abandon_pastes();

}  // namespace glyphery::platform
