// GTK 4 + WebKitGTK 6.0 backend: one window, one web view, the interface origin served from
// the asset table, the host-command channel and the navigation lock.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>

#include "platform/backend.h"
#include "platform/gtk_rendering.h"
#include "program_version.h"

namespace glyphery::platform {

namespace {

// Used for the signal's detail, the handler's registration and the injected script; the three must
// agree or messages never reach `on_channel_message`.
constexpr const char* kChannelName = "glyphery";

// Lives on `run_application`'s stack, and its address is the user data of the callbacks below.
// `description` and `options` are borrowed and must outlast the run.
struct App {
  const AppDescription* description = nullptr;
  const RunOptions* options = nullptr;
  GtkWidget* window = nullptr;
  // Holds a reference of its own, taken in `on_activate` and dropped at the end of
  // `run_application`.
  WebKitWebView* web_view = nullptr;
  std::string run_error;
};

// Injected into the interface's top frame before any page script: window.glyphery.invoke.
// The token stays in this closure, so frames of other origins cannot forge calls.
std::string channel_script(const std::string& token) {
  // The token is pasted unescaped between double quotes, so it must hold no quote, backslash or
  // line break. `invoke('x')` posts {"token":"...","name":"x","args":{}} as one string; the answer
  // is JSON too, where a true `ok` resolves the promise with `value` and a false one rejects it
  // with `value`. Arguments that JSON cannot express, such as a cyclic object, reject with
  // 'malformed_message' before anything is posted.
  return R"JS((() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.)JS" +
         std::string(kChannelName) + R"JS(;
  if (!handler) return;
  const token = ")JS" + token + R"JS(";
  const invoke = (name, args = {}) => {
    let message;
    try {
      message = JSON.stringify({ token, name, args });
    } catch (error) {
      return Promise.reject('malformed_message');
    }
    return handler.postMessage(message).then((raw) => {
      const reply = JSON.parse(raw);
      if (reply.ok) return reply.value;
      throw reply.value;
    });
  };
  Object.defineProperty(window, 'glyphery', {
    value: Object.freeze({ invoke }), writable: false, configurable: false, enumerable: false,
  });
})();)JS";
}

void serve_interface_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* app = static_cast<App*>(data);
  const char* host_path = webkit_uri_scheme_request_get_path(request);
  AssetResponse response = serve_asset(app->description->assets, host_path ? host_path : "/");
  gsize length = response.body.size();
  // `g_bytes_new` copies the body, so the stream stays valid after `response` is destroyed, when
  // WebKit may still be reading it.
  GBytes* bytes = g_bytes_new(response.body.data(), length);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(length), response.content_type.c_str());
  // These drop only the local references: the request keeps the stream, and the stream keeps the
  // bytes.
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

gboolean on_channel_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                            gpointer data) {
  auto* app = static_cast<App*>(data);
  const char* page_uri = app->web_view ? webkit_web_view_get_uri(app->web_view) : nullptr;
  // A view without an address counts as a foreign origin. The verdict is handed to the channel,
  // not acted on here.
  const bool from_origin = page_uri && is_interface_uri(page_uri);
  std::string raw;
  // A message that is not a string goes on as empty text, so the channel still gets to answer it.
  if (jsc_value_is_string(value)) {
    char* text = jsc_value_to_string(value);
    raw = text ? text : "";
    g_free(text);
  }
  // WebKit lends the reply and the context for the length of this signal only. The answer may come
  // later, so both are referenced here and released in the destroy callback below; that makes it a
  // rule that the channel calls the callback exactly once.
  webkit_script_message_reply_ref(reply);
  JSCContext* context = jsc_value_get_context(value);
  g_object_ref(context);
  app->options->channel->handle(raw, from_origin, [reply, context](std::string encoded) {
    // Services may answer from worker threads; the web view is only touched on the main loop.
    struct Answer {
      WebKitScriptMessageReply* reply;
      JSCContext* context;
      std::string encoded;
    };
    // The null context means the default main context. When the caller already owns it, GLib runs
    // the function at once instead of queueing it.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* a = static_cast<Answer*>(data);
          JSCValue* answer = jsc_value_new_string(a->context, a->encoded.c_str());
          webkit_script_message_reply_return_value(a->reply, answer);
          g_object_unref(answer);
          return G_SOURCE_REMOVE;
        },
        new Answer{reply, context, std::move(encoded)},
        [](gpointer data) {
          // GLib calls this after the answer has been given, which balances the two references
          // taken before `handle`.
          auto* a = static_cast<Answer*>(data);
          g_object_unref(a->context);
          webkit_script_message_reply_unref(a->reply);
          delete a;
        });
  });
  // TRUE tells WebKit that the message is taken and its reply may follow later.
  return TRUE;
}

bool is_web_address(std::string_view uri) {
  return uri.starts_with("http://") || uri.starts_with("https://");
}

// The web view never leaves the interface origin; http(s) new windows go to the default browser.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* app = static_cast<App*>(data);
  // FALSE leaves the decision to WebKit. Responses have to leave here, since their decision object
  // is not a navigation decision and the cast below would not fit it.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri_text = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string uri = uri_text ? uri_text : "";
  // The new window is refused whatever its address; only an http(s) one is also handed to the
  // browser.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    if (is_web_address(uri) && app->options->open_in_browser) app->options->open_in_browser(uri);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  // Frames may hold inert blank documents; nothing else but the interface loads.
  if (is_interface_uri(uri) || uri == "about:blank" || uri == "about:srcdoc") return FALSE;
  // An https link followed in the same window ends here: it is neither loaded nor passed to the
  // browser.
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
  // Null tells WebKit that no view was made for the request.
  return nullptr;
}

// Blank documents are allowed for frames only; should the top frame still leave the interface
// origin (about:blank, say), the interface is loaded again rather than leaving an empty window.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  // From the commit on, the view's address is that of the new document; earlier events could still
  // concern a load that gets redirected.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (!uri || !is_interface_uri(uri)) webkit_web_view_load_uri(view, kInterfaceRootUrl);
}

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
  auto* app = static_cast<App*>(data);
  // The driver is given the window's existing view, which `create_web_view` marked as controlled
  // by automation.
  return app->web_view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* app = static_cast<App*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, app->description->identity.name.c_str());
  webkit_application_info_set_version(info, version::kMajor, version::kMinor, version::kPatch);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // Connected per session, as the signal belongs to the session object and not to the context.
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), app);
}

// window.close() from the page and WebDriver's session end both arrive here.
void on_web_view_close(WebKitWebView*, gpointer data) {
  auto* app = static_cast<App*>(data);
  // With its only window destroyed, the application has nothing to keep it running and
  // `g_application_run` returns. The view survives this through the reference held in `App`.
  if (app->window) gtk_window_destroy(GTK_WINDOW(app->window));
}

WebKitWebView* create_web_view(App* app) {
  const RunOptions& options = *app->options;
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kChannelName, nullptr);
  // The part after "::" is the signal's detail, which limits the callback to messages of this one
  // handler.
  g_signal_connect(content, (std::string("script-message-with-reply-received::") + kChannelName).c_str(),
                   G_CALLBACK(on_channel_message), app);
  const std::string script_source = channel_script(options.channel_token);
  const char* allow_list[] = {"glyphery://app/*", nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(script_source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  WebKitNetworkSession* session =
      webkit_network_session_new(options.profile_dir.c_str(), options.cache_dir.c_str());
  // These three properties can be set only while the view is constructed, hence `g_object_new`
  // with all of them at once. The view takes its own references, so the local ones are dropped
  // right after.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content,
                                            "network-session", session, "is-controlled-by-automation",
                                            options.automation ? TRUE : FALSE, nullptr));
  g_object_unref(session);
  g_object_unref(content);
  // Adds a further user script, so it has to come before the first load, which `on_activate`
  // starts.
  apply_rendering_choices(view);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), app);
  g_signal_connect(view, "close", G_CALLBACK(on_web_view_close), app);
  g_signal_connect(view, "create", G_CALLBACK(on_create_web_view), app);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  return view;
}

void on_activate(GtkApplication* application, gpointer data) {
  auto* app = static_cast<App*>(data);
  // GApplication may emit "activate" more than once; a second one must not replace the window and
  // view.
  if (app->window) return;  // one window per process
  const WindowDescription& window = app->description->window;

  app->web_view = create_web_view(app);
  if (!app->web_view) {
    app->run_error = "the web view could not be created";
    g_application_quit(G_APPLICATION(application));
    return;
  }
  // A new widget starts with a floating reference, which the window would otherwise claim when the
  // view becomes its child. Sinking it first makes `App` an owner, so the view outlives the
  // window.
  g_object_ref_sink(app->web_view);
  app->window = gtk_application_window_new(application);
  gtk_window_set_title(GTK_WINDOW(app->window), window.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(app->window), window.width, window.height);
  gtk_window_set_resizable(GTK_WINDOW(app->window), window.resizable);
  gtk_window_set_icon_name(GTK_WINDOW(app->window), app->description->icon_name.c_str());
  // The minimum is set on the view because a GTK window cannot shrink below what its child
  // requests.
  gtk_widget_set_size_request(GTK_WIDGET(app->web_view), window.min_width, window.min_height);
  gtk_window_set_child(GTK_WINDOW(app->window), GTK_WIDGET(app->web_view));
  // Comes after the scripts, signals and policy are in place, so they apply to the first document
  // too.
  webkit_web_view_load_uri(app->web_view, kInterfaceRootUrl);
  gtk_window_present(GTK_WINDOW(app->window));
  gtk_widget_grab_focus(GTK_WIDGET(app->web_view));
  if (app->options->on_first_window) app->options->on_first_window();
}

}  // namespace

// Blocks until the event loop ends. Returns nothing after a normal run and a message for the user
// or log otherwise.
std::optional<std::string> run_application(const AppDescription& description, const RunOptions& options) {
  // Unlike `gtk_init`, this reports a missing display instead of ending the process.
  if (!gtk_init_check()) return std::string("no display could be opened");
  App app;
  app.description = &description;
  app.options = &options;

  WebKitWebContext* context = webkit_web_context_get_default();
  // The scheme has to be known before `on_activate` loads the root address, which happens inside
  // `g_application_run`.
  webkit_web_context_register_uri_scheme(context, kInterfaceScheme, serve_interface_request, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Makes WebKit treat the interface like an https page, with the features kept for secure
  // contexts; the next call lets the scheme take part in cross-origin requests.
  webkit_security_manager_register_uri_scheme_as_secure(security, kInterfaceScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kInterfaceScheme);
  if (options.automation) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), &app);
  }
  if (!options.icon_search_dir.empty()) {
    gtk_icon_theme_add_search_path(gtk_icon_theme_get_for_display(gdk_display_get_default()),
                                   options.icon_search_dir.c_str());
  }

  // Non-unique: a second launch runs on its own instead of activating the first process.
  GtkApplication* application =
      gtk_application_new(description.identity.identifier.c_str(), G_APPLICATION_NON_UNIQUE);
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), &app);
  // No arguments are passed on, so GApplication does not parse the command line.
  const int status = g_application_run(G_APPLICATION(application), 0, nullptr);
  g_object_unref(application);
  if (app.web_view) g_object_unref(app.web_view);
  // Checked before the status because `g_application_quit` ends the loop with status 0, which
  // alone would look like success.
  if (!app.run_error.empty()) return app.run_error;
  if (status != 0) return "the event loop ended with status " + std::to_string(status);
  return std::nullopt;
}

}  // namespace glyphery::platform
