// glyphery-summon-reference: the reference of the summon figure. A bare GTK 4 window with one
// WebKitWebView showing a static page (a text box with the focus), reached over a per-user socket
// as Glyphery is: `glyphery-summon-reference --toggle` sends the same one-line request through the
// same socket code (platform/gtk/gtk_instance.cpp) and the running copy shows or hides its window.
// The web view draws as Glyphery's does (the same acceleration choice), and WebDriver can drive
// it (GLYPHERY_AUTOMATION=1), so the bench observes both pages the same way.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "core/shell/instance_command.h"
#include "core/store/data_paths.h"
#include "platform/gtk/gtk_instance.h"
#include "platform/gtk/gtk_rendering.h"

namespace {

using glyphery::InstanceCommand;

constexpr const char* kPage = R"(<!DOCTYPE html>
<html lang="zh-CN">
  <head><meta charset="UTF-8" /><title>Glyphery</title></head>
  <body>
    <input id="reference-input" autofocus placeholder="搜索表情" />
    <p>Glyphery summon reference</p>
  </body>
</html>)";

struct Reference {
  GtkWidget* window = nullptr;
  WebKitWebView* web_view = nullptr;
  GMainLoop* loop = nullptr;
};

// The socket of this reference: beside Glyphery's in the runtime folder, never the same file.
std::string socket_path() {
  const auto data = glyphery::program_data_folder();
  const std::string folder = data ? (*data / "summon-reference").string() : std::string();
  return glyphery::instance_socket_path(g_get_user_runtime_dir(), folder).value_or("");
}

// `toggle` hides a shown window and shows a hidden one; `show` shows; `quit` ends.
bool handle(Reference& reference, InstanceCommand command) {
  if (command == InstanceCommand::quit) {
    g_main_loop_quit(reference.loop);
    return true;
  }
  if (command == InstanceCommand::toggle && gtk_widget_get_visible(reference.window)) {
    gtk_widget_set_visible(reference.window, FALSE);
    return true;
  }
  gtk_widget_set_visible(reference.window, TRUE);
  gtk_window_present(GTK_WINDOW(reference.window));
  gtk_widget_grab_focus(GTK_WIDGET(reference.web_view));
  return true;
}

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<Reference*>(data)->web_view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), data);
}

void quit(Reference* reference) { g_main_loop_quit(reference->loop); }

}  // namespace

int main(int argc, char** argv) {
  const std::string socket = socket_path();
  if (socket.empty()) {
    std::cerr << "glyphery-summon-reference: no runtime folder for the socket\n";
    return 2;
  }
  if (argc > 1 && std::string_view(argv[1]) == "--toggle") {
    const auto answer = glyphery::platform::send_to_running_copy(socket, InstanceCommand::toggle);
    return answer == glyphery::platform::InstanceAnswer::accepted ? 0 : 1;
  }
  if (!gtk_init_check()) {
    std::cerr << "glyphery-summon-reference: no display\n";
    return 2;
  }
  Reference reference;
  reference.loop = g_main_loop_new(nullptr, FALSE);
  const char* automation = std::getenv("GLYPHERY_AUTOMATION");
  const bool driven = automation && std::string_view(automation) == "1";
  WebKitWebContext* context = webkit_web_context_get_default();
  if (driven) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &reference);
  }
  reference.web_view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "is-controlled-by-automation", driven, nullptr));
  g_object_ref_sink(reference.web_view);
  glyphery::platform::apply_rendering_choices(reference.web_view);
  g_signal_connect_swapped(reference.web_view, "close", G_CALLBACK(quit), &reference);

  reference.window = gtk_window_new();
  gtk_window_set_title(GTK_WINDOW(reference.window), "Glyphery summon reference");
  gtk_window_set_default_size(GTK_WINDOW(reference.window), 1120, 760);
  gtk_window_set_child(GTK_WINDOW(reference.window), GTK_WIDGET(reference.web_view));
  // The title bar's close hides the window, as Glyphery's does with keepRunning on.
  g_signal_connect(reference.window, "close-request", G_CALLBACK(+[](GtkWindow* window, gpointer) {
                     gtk_widget_set_visible(GTK_WIDGET(window), FALSE);
                     return TRUE;
                   }),
                   nullptr);
  webkit_web_view_load_html(reference.web_view, kPage, "about:blank");
  gtk_window_present(GTK_WINDOW(reference.window));
  gtk_widget_grab_focus(GTK_WIDGET(reference.web_view));

  glyphery::platform::InstanceListener listener(
      socket, [&reference](InstanceCommand command) { return handle(reference, command); });
  if (!listener.listening()) {
    std::cerr << "glyphery-summon-reference: another copy holds " << socket << "\n";
    return 1;
  }
  g_main_loop_run(reference.loop);
  if (reference.window) gtk_window_destroy(GTK_WINDOW(reference.window));
  g_object_unref(reference.web_view);
  g_main_loop_unref(reference.loop);
  return 0;
}
