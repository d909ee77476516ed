// Posting work back to the GTK main loop from worker threads.
#include <glib.h>

#include "platform/backend.h"

namespace glyphery::platform {

namespace {

class GlibMainThreadPoster final : public MainThreadPoster {
 public:
  void post(std::function<void()> fn) override {
    // GLib carries a single pointer, so the function sits on the heap until the destroy notify
    // deletes it.
    auto* task = new std::function<void()>(std::move(fn));
    // If the calling thread owns the default context or can acquire it, `fn` runs before this
    // returns; otherwise it is queued.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        task, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  }
};

}  // namespace

std::unique_ptr<MainThreadPoster> make_main_thread_poster() { return std::make_unique<GlibMainThreadPoster>(); }

}  // namespace glyphery::platform
