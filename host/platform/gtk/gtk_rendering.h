// The web view's drawing set up from the GL the window has (see core/rendering_policy.h).
#pragma once

#include <webkit/webkit.h>

namespace glyphery::platform {

// Sets the acceleration policy on the view's settings and marks the interface document with
// the platform and renderer classes. Probes GL once per process and logs the choice with
// g_debug (shown with G_MESSAGES_DEBUG=glyphery). Call before the first load.
void apply_rendering_choices(WebKitWebView* view);

}  // namespace glyphery::platform
