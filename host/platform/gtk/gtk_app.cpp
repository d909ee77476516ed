// GTK 4 + WebKitGTK 6.0 backend: one window, one web view, the interface origin served from
// the asset table, the host-command channel and the navigation lock.
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/channel/channel_sender.h"
#include "core/shell/reload_budget.h"
#include "core/shell/summon_shortcut.h"
#include "gtk_channel_script.h"
#include "gtk_channel_world_script.h"
#include "platform/backend.h"
#include "platform/gtk/gtk_instance.h"
#include "platform/gtk/gtk_origin.h"
#include "platform/gtk/gtk_rendering.h"
#include "platform/gtk/gtk_x11.h"
#include "program_version.h"

namespace glyphery::platform {

namespace {

constexpr const char* kChannelName = "glyphery";
// The script world that alone holds the channel's message handler; see create_web_view.
constexpr const char* kChannelWorld = "glyphery-channel";

// Channel calls waiting for their answer. The WebKit objects are only touched on the main
// thread: a service that answers from a worker posts the answer here by number.
class PendingReplies {
 public:
  explicit PendingReplies(std::unique_ptr<MainThreadPoster> poster) : poster_(std::move(poster)) {}
  ~PendingReplies() { close(); }

  // Main thread. Keeps `reply` until its answer comes; the callback may be called on any thread.
  std::function<void(std::string)> keep(WebKitScriptMessageReply* reply, JSCContext* context) {
    webkit_script_message_reply_ref(reply);
    g_object_ref(context);
    const std::uint64_t id = next_id_++;
    waiting_.emplace(id, Waiting{reply, context});
    return [self = this, poster = poster_, id](std::string encoded) {
      // Only the number and the text cross threads; `self` is used on the main thread, before close.
      poster->post([self, id, encoded = std::move(encoded)] { self->answer(id, encoded); });
    };
  }

  // Main thread, once the window is gone: late answers are dropped, the kept replies released.
  void close() {
    poster_->close();
    for (auto& [id, waiting] : waiting_) release(waiting);
    waiting_.clear();
  }

 private:
  struct Waiting {
    WebKitScriptMessageReply* reply;
    JSCContext* context;
  };

  void answer(std::uint64_t id, const std::string& encoded) {
    auto it = waiting_.find(id);
    if (it == waiting_.end()) return;
    JSCValue* value = jsc_value_new_string(it->second.context, encoded.c_str());
    webkit_script_message_reply_return_value(it->second.reply, value);
    g_object_unref(value);
    release(it->second);
    waiting_.erase(it);
  }

  static void release(Waiting& waiting) {
    webkit_script_message_reply_unref(waiting.reply);
    g_object_unref(waiting.context);
  }

  std::shared_ptr<MainThreadPoster> poster_;
  std::map<std::uint64_t, Waiting> waiting_;
  std::uint64_t next_id_ = 1;
};

struct App {
  const AppDescription* description = nullptr;
  const RunOptions* options = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* web_view = nullptr;
  std::string run_error;
  std::unique_ptr<PendingReplies> replies;
  ReloadBudget reloads;                          // after the web process died
  guint close_timer = 0;                         // the limit on the page's answer to a close request, while it runs
  std::unique_ptr<InstanceListener> listener;    // later starts' requests; none without a socket path
  std::unique_ptr<X11SummonKey> summon_key;      // the shortcut's grab, on X11
  std::optional<std::uint64_t> previous_window;  // active before the last summon: where a paste goes
};

// Injected into the interface's top frame before any page script: window.glyphery.invoke
// (gtk_channel.js). The token stays in the script's closure, so frames of other origins cannot
// forge calls.
constexpr std::string_view kTokenPlaceholder = "__GLYPHERY_CHANNEL_TOKEN__";
static_assert(gtk::kChannelScriptSource.find(kTokenPlaceholder) != std::string_view::npos);
static_assert(gtk::kChannelWorldScriptSource.find("window.webkit.messageHandlers.glyphery;") != std::string_view::npos,
              "the channel world's script names the handler registered as kChannelName");

std::string channel_script(const std::string& token) {
  std::string script(gtk::kChannelScriptSource);
  script.replace(script.find(kTokenPlaceholder), kTokenPlaceholder.size(), token);
  return script;
}

void serve_interface_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<App*>(data);
  const char* host_path = webkit_uri_scheme_request_get_path(request);
  AssetResponse response = serve_asset(app->description->assets, host_path ? host_path : "/");
  gsize length = response.body.size();
  GBytes* bytes = g_bytes_new(response.body.data(), length);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(length), response.content_type.c_str());
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean on_channel_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer data) {
  auto* app = static_cast<App*>(data);
  // WebKit does not say which frame posted. The handler lives only in the channel's script world,
  // and that world's one script runs in the top frame only: a message here comes from the top
  // frame, whose address is the web view's.
  const char* page_uri = app->web_view ? webkit_web_view_get_uri(app->web_view) : nullptr;
  const bool from_origin =
      page_uri && is_interface_sender({.top_frame = true, .document_uri = page_uri}, kGtkInterfaceOrigin);
  std::string raw;
  if (jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    raw = text ? text : "";
    g_free(text);
  }
  app->options->channel->handle(raw, from_origin, app->replies->keep(reply, jsc_value_get_context(value)));
  return TRUE;
}

bool is_web_address(std::string_view uri) { return uri.starts_with("http://") || uri.starts_with("https://"); }

// The web view never leaves the interface origin; http(s) new windows go to the default browser.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* app = static_cast<App*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri_text = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string uri = uri_text ? uri_text : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    if (is_web_address(uri) && app->options->open_in_browser) app->options->open_in_browser(uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Frames may hold inert blank documents; nothing else but the interface loads.
  if (is_uri_of_origin(uri, kGtkInterfaceOrigin) || uri == "about:blank" || uri == "about:srcdoc") return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// window.open() asks for a new web view rather than a new-window policy decision: http(s)
// addresses go to the default browser, and no second view is ever made.
GtkWidget* on_create_web_view(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  auto* app = static_cast<App*>(data);
  const char* uri_text = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string uri = uri_text ? uri_text : "";
  if (is_web_address(uri) && app->options->open_in_browser) app->options->open_in_browser(uri);
  return nullptr;
}

// Blank documents are allowed for frames only; should the top frame still leave the interface
// origin (about:blank, say), the interface is loaded again rather than leaving an empty window.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri || !is_uri_of_origin(uri, kGtkInterfaceOrigin)) webkit_web_view_load_uri(view, kGtkInterfaceRootUrl);
}

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto* app = static_cast<App*>(data);
  return app->web_view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* app = static_cast<App*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, app->description->identity.name.c_str());
  webkit_application_info_set_version(info, version::kMajor, version::kMinor, version::kPatch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), app);
}

// However the window goes (the page's window.close(), the window manager's close), the web view
// outlives it and its signals may still come in the loop's last moments: they find no window.
void on_window_destroyed(GtkWidget*, gpointer data) { static_cast<App*>(data)->window = nullptr; }

// Whether the interface is there to answer a close request: not once the window shows the notice
// that replaced it.
bool interface_shown(const App& app) {
  return app.window && gtk_window_get_child(GTK_WINDOW(app.window)) == GTK_WIDGET(app.web_view);
}

// The title bar, the window manager, the page's window.close() and WebDriver's session end all
// ask here; the window goes (or hides, with keepRunning on) once the page has written what was
// pending, or after the limit.
void request_close(App* app) {
  if (app->window) app->options->presence->close_requested();
}

void dispatch_page_event(App* app, const char* name) {
  const std::string script = std::string("window.dispatchEvent(new Event('") + name + "'));";
  webkit_web_view_evaluate_javascript(app->web_view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

bool window_shown(const App& app) { return app.window && gtk_widget_get_visible(app.window); }

// Back on screen, raised and focused. The X server's time stands for the user's action that asked
// (a start, the shortcut): a window manager that prevents focus stealing would leave the window
// behind the active one otherwise.
void show_window(App* app) {
  if (!app->window) return;
  const bool was_active = window_shown(*app) && window_is_active(GTK_WINDOW(app->window));
  // Where a paste goes: the window the user was in, unless that is this one already.
  if (!was_active) app->previous_window = x11_active_window_other_than(GTK_WINDOW(app->window));
  gtk_widget_set_visible(app->window, TRUE);
  gtk_window_present_with_time(GTK_WINDOW(app->window), x11_server_time(GTK_WINDOW(app->window)));
  gtk_widget_grab_focus(GTK_WIDGET(app->web_view));
  // The page puts the focus in the search box; a window that was active already is left as it is.
  if (!was_active && interface_shown(*app)) dispatch_page_event(app, kWindowShownEvent);
}

WindowPresence::Hooks presence_hooks(App* app) {
  return {
      .show = [app] { show_window(app); },
      .shown = [app] { return window_shown(*app); },
      .active = [app] { return window_shown(*app) && window_is_active(GTK_WINDOW(app->window)); },
      .page_can_answer = [app] { return interface_shown(*app); },
      .reachable = [app] { return app->listener && app->listener->listen(); },
  };
}

// The window manager's close (the title bar's button, Alt+F4): held until the handshake closes.
gboolean on_close_request(GtkWindow*, gpointer data) {
  request_close(static_cast<App*>(data));
  return TRUE;
}

void on_web_view_close(WebKitWebView*, gpointer data) { request_close(static_cast<App*>(data)); }

struct CloseTimer {
  App* app;
  std::function<void()> fire;
};

gboolean on_close_timer(gpointer data) {
  auto* timer = static_cast<CloseTimer*>(data);
  timer->app->close_timer = 0;
  timer->fire();
  return G_SOURCE_REMOVE;
}

CloseHandshake::Hooks close_hooks(App* app) {
  return {
      .ask_page = [app] { dispatch_page_event(app, kCloseRequestEvent); },
      .start_timer =
          [app](std::chrono::milliseconds delay, std::function<void()> fire) {
            app->close_timer = g_timeout_add_full(G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()), on_close_timer,
                                                  new CloseTimer{app, std::move(fire)},
                                                  [](gpointer data) { delete static_cast<CloseTimer*>(data); });
          },
      .close_window =
          [app] {
            if (app->window) gtk_window_destroy(GTK_WINDOW(app->window));
          },
      // Unmapped: nothing of it stays on the taskbar; the page keeps running.
      .hide_window =
          [app] {
            if (app->window) gtk_widget_set_visible(app->window, FALSE);
          },
  };
}

bool take_summon_shortcut(App* app, const DesktopSettings& settings) {
  if (!app->summon_key) return false;
  // Only a copy that keeps running can be summoned; with the setting off the keys stay free.
  return app->summon_key->grab(settings.keep_running ? parse_summon_shortcut(settings.summon_shortcut) : std::nullopt);
}

DesktopHooks desktop_hooks(App* app) {
  return {
      .features =
          [] {
            const bool x11 = is_x11_display(gdk_display_get_default());
            return DesktopFeatures{.keep_running = true, .global_shortcut = x11, .paste_back = x11};
          },
      .apply = [app](const DesktopSettings& settings) { return take_summon_shortcut(app, settings); },
      .paste_back =
          [app](Reply reply) {
            if (!app->window || !app->previous_window) return reply(Outcome::success(false));
            const std::uint64_t target = *std::exchange(app->previous_window, std::nullopt);
            gtk_widget_set_visible(app->window, FALSE);
            x11_paste_into(target, [reply = std::move(reply)](bool sent) { reply(Outcome::success(sent)); });
          },
  };
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* app = static_cast<App*>(data);
  if (!app->window) return;  // closing: nothing to show the interface in
  if (app->options->close->state() == CloseHandshake::State::waiting) {
    app->options->close->page_gone();  // asked to close: no answer can come now
    return;
  }
  const bool reload = app->reloads.allow(ReloadBudget::Clock::now());
  const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED                 ? "crashed"
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "exceeded its memory limit"
                                                                         : "was terminated";
  if (reload) {
    std::cerr << "glyphery: the web process " << why << "; reloading the interface\n";
    webkit_web_view_load_uri(view, kGtkInterfaceRootUrl);
    return;
  }
  std::cerr << "glyphery: the web process " << why << " " << app->reloads.recent_deaths()
            << " times within a minute; the interface is not reloaded again\n";
  GtkWidget* message = gtk_label_new(std::string(kInterfaceGaveUpNotice).c_str());
  gtk_label_set_wrap(GTK_LABEL(message), TRUE);
  gtk_label_set_justify(GTK_LABEL(message), GTK_JUSTIFY_CENTER);
  gtk_widget_set_size_request(message, app->description->window.min_width, app->description->window.min_height);
  gtk_window_set_child(GTK_WINDOW(app->window), message);  // the view is kept alive by our reference
}

WebKitWebView* create_web_view(App* app) {
  const RunOptions& options = *app->options;
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, (std::string("script-message-with-reply-received::") + kChannelName).c_str(),
                   G_CALLBACK(on_channel_message), app);
  // A handler of the default world would be window.webkit.messageHandlers.glyphery in every frame,
  // same-origin, sandboxed or blank ones too, and WebKit does not tell the host which frame posted.
  // In a world of its own, the handler is reachable only by that world's scripts: the one below,
  // injected into the interface's top frame only. Page scripts reach it through DOM events.
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannelName, kChannelWorld)) {
    g_object_unref(content);
    return nullptr;
  }
  const char* allow_list[] = {kGtkInterfaceUrlPattern, nullptr};
  const std::string script_source = channel_script(options.channel_token);
  WebKitUserScript* page_script =
      webkit_user_script_new(script_source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, page_script);
  webkit_user_script_unref(page_script);
  const std::string world_source(gtk::kChannelWorldScriptSource);
  WebKitUserScript* world_script =
      webkit_user_script_new_for_world(world_source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                       WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kChannelWorld, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, world_script);
  webkit_user_script_unref(world_script);
  if (!options.test_endpoints_script.empty()) {
    WebKitUserScript* endpoints =
        webkit_user_script_new(options.test_endpoints_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content, endpoints);
    webkit_user_script_unref(endpoints);
  }

  WebKitNetworkSession* session = webkit_network_session_new(options.profile_dir.c_str(), options.cache_dir.c_str());
  auto* view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, "network-session", session,
                                   "is-controlled-by-automation", options.automation ? TRUE : FALSE, nullptr));
  g_object_unref(session);
  g_object_unref(content);
  apply_rendering_choices(view);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), app);
  g_signal_connect(view, "close", G_CALLBACK(on_web_view_close), app);
  g_signal_connect(view, "create", G_CALLBACK(on_create_web_view), app);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), app);
  return view;
}

// The session's end (logout, shutdown: SIGTERM), a closed terminal (SIGHUP) and Ctrl+C end the
// program as its own quit does, shown or hidden: the page writes what waited for its debounce and
// the stores are saved. Before the window exists there is nothing of the page's to wait for.
gboolean on_ending_signal(gpointer data) {
  auto* app = static_cast<App*>(data);
  if (app->window) app->options->presence->quit_requested();
  else if (GApplication* application = g_application_get_default()) g_application_quit(application);
  return G_SOURCE_CONTINUE;
}

void on_activate(GtkApplication* application, gpointer data) {
  auto* app = static_cast<App*>(data);
  if (app->window) return;  // one window per process
  const WindowDescription& window = app->description->window;

  app->web_view = create_web_view(app);
  if (!app->web_view) {
    app->run_error = "the web view could not be created";
    g_application_quit(G_APPLICATION(application));
    return;
  }
  g_object_ref_sink(app->web_view);
  app->window = gtk_application_window_new(application);
  g_signal_connect(app->window, "destroy", G_CALLBACK(on_window_destroyed), app);
  g_signal_connect(app->window, "close-request", G_CALLBACK(on_close_request), app);
  gtk_window_set_title(GTK_WINDOW(app->window), window.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(app->window), window.width, window.height);
  gtk_window_set_resizable(GTK_WINDOW(app->window), window.resizable);
  gtk_window_set_icon_name(GTK_WINDOW(app->window), app->description->icon_name.c_str());
  gtk_widget_set_size_request(GTK_WIDGET(app->web_view), window.min_width, window.min_height);
  gtk_window_set_child(GTK_WINDOW(app->window), GTK_WIDGET(app->web_view));
  webkit_web_view_load_uri(app->web_view, kGtkInterfaceRootUrl);
  gtk_window_present(GTK_WINDOW(app->window));
  gtk_widget_grab_focus(GTK_WIDGET(app->web_view));
  app->summon_key = std::make_unique<X11SummonKey>([app] { app->options->presence->toggle(); });
  // Without waiting for the store: the settings known now (the defaults until its file was read);
  // the services take the shortcut again once the read answers.
  take_summon_shortcut(app, app->options->presence->settings());
  if (app->options->on_first_window) app->options->on_first_window();
}

}  // namespace

std::optional<std::string> run_application(const AppDescription& description, const RunOptions& options) {
  if (!gtk_init_check()) return std::string("no display could be opened");
  App app;
  app.description = &description;
  app.options = &options;
  app.replies = std::make_unique<PendingReplies>(make_main_thread_poster());
  options.close->attach(close_hooks(&app));
  options.presence->attach(presence_hooks(&app));
  if (options.attach_desktop) options.attach_desktop(desktop_hooks(&app));

  WebKitWebContext* context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(context, kGtkInterfaceScheme, serve_interface_request, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  webkit_security_manager_register_uri_scheme_as_secure(security, kGtkInterfaceScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kGtkInterfaceScheme);
  if (options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &app);
  }
  if (!options.icon_search_dir.empty()) {
    gtk_icon_theme_add_search_path(gtk_icon_theme_get_for_display(gdk_display_get_default()),
                                   options.icon_search_dir.c_str());
  }

  if (!options.instance_address.empty()) {
    app.listener = std::make_unique<InstanceListener>(
        options.instance_address, [&options](InstanceCommand command) { return options.presence->command(command); });
  }

  GtkApplication* application = gtk_application_new(description.identity.identifier.c_str(), G_APPLICATION_NON_UNIQUE);
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), &app);
  std::vector<guint> ending_signals;
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    // A signal ignored at start stays ignored: a shell starts background jobs so, to keep the
    // terminal's Ctrl+C away from them.
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    ending_signals.push_back(g_unix_signal_add(signal, on_ending_signal, &app));
  }
  const int status = g_application_run(G_APPLICATION(application), 0, nullptr);
  for (const guint source : ending_signals) g_source_remove(source);
  // The window is gone: answers still on their way are dropped, here on the main thread.
  app.replies->close();
  if (app.close_timer != 0) g_source_remove(app.close_timer);
  options.close->attach({});  // the hooks point into `app`
  options.presence->attach({});
  if (options.attach_desktop) options.attach_desktop({});
  app.summon_key.reset();
  app.listener.reset();  // a later start no longer finds this copy
  // Nothing may call back into `app` once it is gone, should WebKit keep the view or the context.
  g_signal_handlers_disconnect_by_data(context, &app);
  if (app.web_view) {
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(app.web_view), &app);
    g_signal_handlers_disconnect_by_data(app.web_view, &app);
  }
  if (app.window) g_signal_handlers_disconnect_by_data(app.window, &app);
  g_object_unref(application);
  if (app.web_view) g_object_unref(app.web_view);
  if (!app.run_error.empty()) return app.run_error;
  if (status != 0) return "the event loop ended with status " + std::to_string(status);
  return std::nullopt;
}

}  // namespace glyphery::platform
