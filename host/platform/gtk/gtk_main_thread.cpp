// Posting work back to the GTK main loop from worker threads.
//
// Work goes into an inbox that an idle source on the default main context drains. Only the main
// thread iterates that context, so posted work never runs on a worker, not even once the event
// loop has stopped (g_main_context_invoke would then run it on the posting thread). After
// `close`, posted work is dropped.
#include <glib.h>

#include <deque>
#include <memory>
#include <mutex>

#include "platform/backend.h"

namespace glyphery::platform {

namespace {

struct Inbox {
  std::mutex mutex;
  std::deque<std::function<void()>> items;
  bool drain_scheduled = false;
  bool closed = false;
};

gboolean drain_inbox(gpointer data) {
  Inbox& inbox = **static_cast<std::shared_ptr<Inbox>*>(data);
  std::deque<std::function<void()>> items;
  {
    std::lock_guard lock(inbox.mutex);
    inbox.drain_scheduled = false;
    if (inbox.closed) return G_SOURCE_REMOVE;
    items.swap(inbox.items);
  }
  for (auto& item : items) item();
  return G_SOURCE_REMOVE;
}

class GlibMainThreadPoster final : public MainThreadPoster {
 public:
  void post(std::function<void()> fn) override {
    std::unique_lock lock(inbox_->mutex);
    if (inbox_->closed) {
      lock.unlock();
      return;  // `fn` is dropped here; posted work holds no window objects
    }
    inbox_->items.push_back(std::move(fn));
    if (inbox_->drain_scheduled) return;
    inbox_->drain_scheduled = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, drain_inbox, new std::shared_ptr<Inbox>(inbox_),
                    [](gpointer data) { delete static_cast<std::shared_ptr<Inbox>*>(data); });
  }

  void close() override {
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(inbox_->mutex);
    inbox_->closed = true;
    dropped.swap(inbox_->items);
  }

 private:
  std::shared_ptr<Inbox> inbox_ = std::make_shared<Inbox>();
};

}  // namespace

std::unique_ptr<MainThreadPoster> make_main_thread_poster() { return std::make_unique<GlibMainThreadPoster>(); }

}  // namespace glyphery::platform
