// The system clipboard through GDK (plain text only).
#include <gtk/gtk.h>

#include "platform/backend.h"

namespace glyphery::platform {

namespace {

// GDK has no default display when none was opened; the null is passed on so that both methods
// below can answer `clipboard_unavailable`.
GdkClipboard* system_clipboard() {
  GdkDisplay* display = gdk_display_get_default();
  return display ? gdk_display_get_clipboard(display) : nullptr;
}

class GdkClipboardBackend final : public ClipboardBackend {
 public:
  // Answers before returning: setting the text needs no callback, unlike `read_text`.
  void write_text(const std::string& text, Reply reply) override {
    GdkClipboard* clipboard = system_clipboard();
    if (!clipboard) return reply(Outcome::failure("clipboard_unavailable"));
    gdk_clipboard_set_text(clipboard, text.c_str());
    reply(Outcome::success());
  }

  void read_text(Reply reply) override {
    GdkClipboard* clipboard = system_clipboard();
    if (!clipboard) return reply(Outcome::failure("clipboard_unavailable"));
    // The text may have to come from another program, so the read ends in a later callback. The
    // reply moves to the heap to outlive this call, and the callback's `unique_ptr` frees it on
    // each return path.
    gdk_clipboard_read_text_async(
        clipboard, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          std::unique_ptr<Reply> reply(static_cast<Reply*>(data));
          GError* error = nullptr;
          char* text = gdk_clipboard_read_text_finish(GDK_CLIPBOARD(source), result, &error);
          if (error) {
            std::string message = std::string("clipboard_read_failed: ") + error->message;
            g_error_free(error);
            return (*reply)(Outcome::failure(message));
          }
          // Null without an error means the clipboard holds nothing readable as text. An empty
          // string is not null and succeeds as "".
          if (!text) return (*reply)(Outcome::failure("clipboard_empty"));
          std::string value(text);
          g_free(text);
          (*reply)(Outcome::success(value));
        },
        new Reply(std::move(reply)));
  }
};

}  // namespace

std::unique_ptr<ClipboardBackend> make_clipboard() { return std::make_unique<GdkClipboardBackend>(); }

}  // namespace glyphery::platform
