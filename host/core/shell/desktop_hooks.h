// What the desktop offers beyond the window, as a backend provides it: a global summon shortcut,
// and pasting into the window that was active before the summon. A backend without them leaves
// the hooks empty and the page says so in the settings.
#pragma once

#include <functional>

#include "core/channel/command_table.h"
#include "core/shell/desktop_settings.h"

namespace glyphery {

struct DesktopFeatures {
  bool keep_running = false;     // a close can hide the window and later starts reach this copy
  bool global_shortcut = false;  // the program can take a key combination for the whole desktop
  bool paste_back = false;       // the program can hand the focus back and send the paste keys
};

struct DesktopHooks {
  std::function<DesktopFeatures()> features;
  // Takes the summon shortcut of `settings` (none with keepRunning off); whether the desktop gave it.
  std::function<bool(const DesktopSettings& settings)> apply;
  // Hides the window, gives the focus back to the window that was active before the summon and
  // sends it the paste keys; the reply settles once they were sent (true) or could not be (false).
  std::function<void(Reply reply)> paste_back;
};

}  // namespace glyphery
