// The WebView2 backend: the web view's environment (loaded from WebView2Loader.dll beside the
// executable, profile in the program's local data folder) is made before the window, so a missing
// runtime ends the start before anything shows; then the main window, a controller filling its
// client area, the interface origin answered from the asset table, the host-command channel and
// the navigation lock, and the typing flow's hide, summon shortcut, requests of later starts and
// paste into the previous window (win32_instance, win32_hotkey, win32_foreground). The decisions
// themselves are in webview2_policy and core/shell/window_presence.
#include <shlwapi.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <utility>

#include "WebView2.h"
#include "core/os/os_environment.h"
#include "core/shell/reload_budget.h"
#include "core/shell/summon_shortcut.h"
#include "core/utf8_path.h"
#include "os/win32/win32_text.h"
#include "platform/backend.h"
#include "platform/win32/webview2_com.h"
#include "platform/win32/webview2_policy.h"
#include "platform/win32/win32_foreground.h"
#include "platform/win32/win32_hotkey.h"
#include "platform/win32/win32_instance.h"
#include "platform/win32/win32_window.h"

namespace glyphery::platform {
namespace {

using namespace webview2;

static_assert(COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED == kBrowserProcessExited);
static_assert(COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED == kRenderProcessExited);

using CreateEnvironment = HRESULT(STDAPICALLTYPE*)(PCWSTR browser_folder, PCWSTR user_data_folder,
                                                   ICoreWebView2EnvironmentOptions* options,
                                                   ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

std::string describe_hresult(HRESULT code) { return win32::describe_error(static_cast<DWORD>(code)); }

std::string failure(const char* step, HRESULT code) { return std::string(step) + ": " + describe_hresult(code); }

// A windowed program started from the desktop has no standard error stream; only then is there
// nobody to read the fatal message, and a missing runtime is told in a message box instead.
bool has_error_stream() {
  HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
  return stream != nullptr && stream != INVALID_HANDLE_VALUE && GetFileType(stream) != FILE_TYPE_UNKNOWN;
}

class Loader {
 public:
  ~Loader() {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // Loads the DLL from the executable's folder only, never from the search path.
  std::optional<std::string> load() {
    const auto executable = os::executable_path();
    if (!executable) return std::string("the program's folder is unknown, so WebView2Loader.dll cannot be found");
    const std::filesystem::path dll = executable->parent_path() / path_from_utf8(kLoaderFileName);
    module_ = LoadLibraryExW(dll.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module_ == nullptr) return win32::describe_last_error(("load " + utf8_of(dll)).c_str());
    FARPROC entry = GetProcAddress(module_, std::string(kCreateEnvironmentEntry).c_str());
    if (entry == nullptr) return win32::describe_last_error("find CreateCoreWebView2EnvironmentWithOptions");
    // Through the generic function type, which converts to any other without a warning.
    create_ = reinterpret_cast<CreateEnvironment>(reinterpret_cast<void (*)()>(entry));
    return std::nullopt;
  }

  CreateEnvironment create_environment() const { return create_; }

 private:
  HMODULE module_ = nullptr;
  CreateEnvironment create_ = nullptr;
};

// Runs the message loop until `done` is set by a completion handler (or the loop is told to quit).
std::optional<std::string> pump_until(const bool& done) {
  MSG message;
  while (!done) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      return std::string("the message loop ended while the web view was being set up");
    }
    if (got == -1) return win32::describe_last_error("message loop");
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return std::nullopt;
}

std::variant<ComRef<ICoreWebView2Environment>, std::string> create_environment(const Loader& loader,
                                                                               const std::string& profile_dir) {
  // Shared with the handler, which the loader may still hold if the wait is cut short.
  struct Creation {
    ComRef<ICoreWebView2Environment> environment;
    HRESULT outcome = S_OK;
    bool done = false;
  };
  auto creation = std::make_shared<Creation>();
  auto completed = Handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::make(
      IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
      [creation](HRESULT code, ICoreWebView2Environment* created) {
        creation->outcome = code;
        if (SUCCEEDED(code)) creation->environment = ComRef<ICoreWebView2Environment>::share(created);
        creation->done = true;
        return S_OK;
      });
  const std::wstring profile = win32::widen(profile_dir);
  const HRESULT started =
      loader.create_environment()(nullptr, profile.empty() ? nullptr : profile.c_str(), nullptr, completed.get());
  if (FAILED(started)) {
    creation->outcome = started;
  } else if (auto error = pump_until(creation->done)) {
    return *error;
  }
  if (FAILED(creation->outcome) || !creation->environment) {
    const HRESULT code = FAILED(creation->outcome) ? creation->outcome : E_UNEXPECTED;
    if (static_cast<std::uint32_t>(code) == kRuntimeNotFound && !has_error_stream()) {
      const std::wstring notice = win32::widen(kRuntimeMissingNotice);
      MessageBoxW(nullptr, notice.c_str(), L"Glyphery", MB_OK | MB_ICONERROR);
    }
    return describe_environment_failure(static_cast<std::uint32_t>(code), describe_hresult(code));
  }
  return std::move(creation->environment);
}

// Channel replies go back to the page on the window's thread. The poster is shared with the reply
// functions, which may outlive the window on worker threads; once it is closed they post nothing.
class ReplyPoster {
 public:
  explicit ReplyPoster(ICoreWebView2* web_view)
      : poster_(make_main_thread_poster()), web_view_(ComRef<ICoreWebView2>::share(web_view)) {}

  std::function<void(std::string)> reply_to(std::string id) {
    return [this, poster = poster_, id = std::move(id)](std::string encoded) {
      // Only text crosses threads; `this` is used on the window's thread, before close.
      poster->post([this, id, encoded = std::move(encoded)] {
        if (!web_view_) return;
        const std::wstring message = win32::widen(encode_web_reply(id, encoded));
        web_view_->PostWebMessageAsJson(message.c_str());
      });
    };
  }

  // The window's thread, once the window is gone: late replies are dropped.
  void close() {
    poster_->close();
    web_view_.reset();
  }

 private:
  std::shared_ptr<MainThreadPoster> poster_;
  ComRef<ICoreWebView2> web_view_;
};

struct App {
  const AppDescription* description = nullptr;
  const RunOptions* options = nullptr;
  const Loader* loader = nullptr;
  HWND window = nullptr;
  MainWindow* frame = nullptr;
  ComRef<ICoreWebView2Environment> environment;
  ComRef<ICoreWebView2Controller> controller;
  ComRef<ICoreWebView2> web_view;
  // A 500 made with the web view, for a request whose own answer cannot be made.
  ComRef<ICoreWebView2WebResourceResponse> fallback_response;
  bool recreated = false;  // the web view was made again after its browser process died
  std::unique_ptr<ReplyPoster> replies;
  std::unique_ptr<MainThreadPoster> tasks;  // work that must not run inside a web view's own event
  ReloadBudget reloads;                     // after a web view process died
  std::string run_error;
  std::function<void()> close_timer_fired;     // the limit on the page's answer to a close request
  std::unique_ptr<InstanceListener> listener;  // later starts' requests; none without an instance name
  std::unique_ptr<SummonHotkey> hotkey;        // the summon shortcut's registration on the window
  HWND previous_window = nullptr;              // the foreground before the last summon: where a paste goes

  // Setting up failed after the window was shown: the window goes, the loop ends, and the error
  // is the run's outcome.
  void fail(std::string error) {
    if (run_error.empty()) run_error = std::move(error);
    if (window != nullptr) DestroyWindow(window);
  }

  void fit_to_window() {
    if (!controller || window == nullptr) return;
    RECT bounds;
    GetClientRect(window, &bounds);
    controller->put_Bounds(bounds);
  }
};

std::string text_of(const CoTaskText& text) { return win32::narrow(text.get()); }

// WebView2's calls for answer_resource_request.
class ResourceSteps {
 public:
  ResourceSteps(ICoreWebView2WebResourceRequestedEventArgs* args, ICoreWebView2Environment* environment,
                ICoreWebView2WebResourceResponse* fallback)
      : args_(args), environment_(environment), fallback_(fallback) {}

  std::optional<std::string> request_uri() {
    ComRef<ICoreWebView2WebResourceRequest> request;
    if (FAILED(args_->get_Request(request.put())) || !request) return std::nullopt;
    CoTaskText uri;
    if (FAILED(request->get_Uri(uri.put()))) return std::nullopt;
    return text_of(uri);
  }

  // An empty body is no stream at all, which the response takes as no content.
  std::optional<ComRef<IStream>> make_body(std::string_view bytes) {
    if (bytes.empty()) return ComRef<IStream>();
    ComRef<IStream> body(
        SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size())));
    if (!body) return std::nullopt;
    return body;
  }

  std::optional<ComRef<ICoreWebView2WebResourceResponse>> make_response(ComRef<IStream>& body, int status,
                                                                        std::string_view reason,
                                                                        std::string_view headers) {
    if (environment_ == nullptr) return std::nullopt;
    ComRef<ICoreWebView2WebResourceResponse> response;
    const std::wstring wide_reason = win32::widen(reason);
    const std::wstring wide_headers = win32::widen(headers);
    if (FAILED(environment_->CreateWebResourceResponse(body.get(), status, wide_reason.c_str(), wide_headers.c_str(),
                                                       response.put())) ||
        !response) {
      return std::nullopt;
    }
    return response;
  }

  bool put_response(ComRef<ICoreWebView2WebResourceResponse>& response) {
    return SUCCEEDED(args_->put_Response(response.get()));
  }

  bool put_fallback() { return fallback_ != nullptr && SUCCEEDED(args_->put_Response(fallback_)); }

 private:
  ICoreWebView2WebResourceRequestedEventArgs* args_;
  ICoreWebView2Environment* environment_;
  ICoreWebView2WebResourceResponse* fallback_;
};

HRESULT on_web_resource_requested(App& app, ICoreWebView2WebResourceRequestedEventArgs* args) {
  ResourceSteps steps(args, app.environment.get(), app.fallback_response.get());
  switch (answer_resource_request(app.description->assets, steps)) {
    case ResourceAnswer::answered:
      break;
    case ResourceAnswer::server_error:
    case ResourceAnswer::fallback:
      std::cerr << "glyphery: a request to the interface origin could not be answered with its asset\n";
      break;
    case ResourceAnswer::unanswered:
      std::cerr << "glyphery: a request to the interface origin could not be answered at all\n";
      break;
  }
  return S_OK;
}

HRESULT on_web_message(App& app, ICoreWebView2WebMessageReceivedEventArgs* args) {
  CoTaskText source;
  args->get_Source(source.put());
  CoTaskText message;
  if (FAILED(args->TryGetWebMessageAsString(message.put()))) return S_OK;  // not a channel message
  const std::string raw = text_of(message);
  auto id = web_message_call_id(raw);
  if (!id) return S_OK;  // without an id there is nobody to answer
  app.options->channel->handle(raw, channel_message_from_interface(text_of(source)),
                               app.replies->reply_to(std::move(*id)));
  return S_OK;
}

HRESULT on_navigation_starting(ICoreWebView2NavigationStartingEventArgs* args, Frame frame) {
  CoTaskText uri;
  args->get_Uri(uri.put());
  if (!navigation_allowed(text_of(uri), frame)) args->put_Cancel(TRUE);
  return S_OK;
}

HRESULT on_new_window_requested(App& app, ICoreWebView2NewWindowRequestedEventArgs* args) {
  CoTaskText uri;
  args->get_Uri(uri.put());
  args->put_Handled(TRUE);  // and no NewWindow: nothing opens inside the program
  const std::string address = text_of(uri);
  if (decide_new_window(address) == NewWindow::open_in_browser && app.options->open_in_browser) {
    app.options->open_in_browser(address);
  }
  return S_OK;
}

// The interface is not loaded again: the window says so in place of the web view.
void give_up(App& app) {
  if (app.window == nullptr) return;
  if (app.controller) app.controller->put_IsVisible(FALSE);
  show_notice(app.window, app.frame, kInterfaceGaveUpNotice);
}

// Setting up a web view failed: the first one's failure ends the run; a re-created one's shows the
// notice and leaves the window open.
void setup_failed(App& app, const std::string& error) {
  const WebViewSetup which = app.recreated ? WebViewSetup::recreated : WebViewSetup::first;
  if (on_web_view_setup_failure(which) == SetupFailure::end_run) return app.fail(error);
  std::cerr << "glyphery: " << error << "\n";
  give_up(app);
}

void create_web_view(App& app);

// The browser process is gone and the web view with it: a new environment, then a new controller.
void recreate_web_view(App& app) {
  if (app.window == nullptr) return;
  app.recreated = true;
  if (app.replies) app.replies->close();  // answers meant for the old page go nowhere
  app.replies.reset();
  if (app.controller) app.controller->Close();
  app.fallback_response.reset();
  app.web_view.reset();
  app.controller.reset();
  app.environment.reset();
  auto completed = Handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::make(
      IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
      [&app](HRESULT code, ICoreWebView2Environment* created) {
        if (app.window == nullptr) return S_OK;
        if (FAILED(code) || created == nullptr) {
          setup_failed(app, failure("make the web view again", FAILED(code) ? code : E_UNEXPECTED));
          return S_OK;
        }
        app.environment = ComRef<ICoreWebView2Environment>::share(created);
        create_web_view(app);
        return S_OK;
      });
  const std::wstring profile = win32::widen(app.options->profile_dir);
  const HRESULT started =
      app.loader->create_environment()(nullptr, profile.empty() ? nullptr : profile.c_str(), nullptr, completed.get());
  if (FAILED(started)) setup_failed(app, failure("make the web view again", started));
}

HRESULT on_process_failed(App& app, ICoreWebView2ProcessFailedEventArgs* args) {
  COREWEBVIEW2_PROCESS_FAILED_KIND kind;
  if (FAILED(args->get_ProcessFailedKind(&kind))) return S_OK;
  const ProcessRecovery recovery = recovery_for_process_failure(static_cast<int>(kind));
  if (recovery == ProcessRecovery::none) return S_OK;  // WebView2 restarts those by itself
  if (app.options->close->state() == CloseHandshake::State::waiting) {
    app.options->close->page_gone();  // asked to close: no answer can come now
    return S_OK;
  }
  const char* what = recovery == ProcessRecovery::recreate_web_view ? "the web view's browser process exited"
                                                                    : "the interface's renderer process exited";
  if (!app.reloads.allow(ReloadBudget::Clock::now())) {
    std::cerr << "glyphery: " << what << " " << app.reloads.recent_deaths()
              << " times within a minute; the interface is not loaded again\n";
    give_up(app);
    return S_OK;
  }
  std::cerr << "glyphery: " << what << "; loading the interface again\n";
  if (recovery == ProcessRecovery::reload_interface) {
    const std::wstring root = win32::widen(kInterfaceRootUrl);
    if (HRESULT navigated = app.web_view->Navigate(root.c_str()); FAILED(navigated)) {
      std::cerr << "glyphery: " << failure("open the interface again", navigated) << "\n";
      give_up(app);
    }
    return S_OK;
  }
  // The closed web view is still raising this event; it is let go of outside it.
  app.tasks->post([&app] { recreate_web_view(app); });
  return S_OK;
}

std::optional<std::string> apply_settings(ICoreWebView2* web_view) {
  ComRef<ICoreWebView2Settings> settings;
  if (HRESULT code = web_view->get_Settings(settings.put()); FAILED(code)) return failure("web view settings", code);
  settings->put_IsStatusBarEnabled(FALSE);
  settings->put_IsZoomControlEnabled(FALSE);
  settings->put_AreDefaultContextMenusEnabled(TRUE);
  settings->put_AreHostObjectsAllowed(FALSE);
  settings->put_IsWebMessageEnabled(TRUE);
#ifdef NDEBUG
  settings->put_AreDevToolsEnabled(FALSE);
#else
  settings->put_AreDevToolsEnabled(TRUE);
#endif
  return std::nullopt;
}

std::optional<std::string> attach_events(App& app) {
  ICoreWebView2* web_view = app.web_view.get();
  EventRegistrationToken token;
  const std::wstring filter = win32::widen(kInterfaceRequestFilter);
  if (HRESULT code = web_view->AddWebResourceRequestedFilter(filter.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
      FAILED(code)) {
    return failure("filter the interface origin's requests", code);
  }
  auto requested = Handler<ICoreWebView2WebResourceRequestedEventHandler>::make(
      IID_ICoreWebView2WebResourceRequestedEventHandler,
      [&app](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
        return on_web_resource_requested(app, args);
      });
  auto message = Handler<ICoreWebView2WebMessageReceivedEventHandler>::make(
      IID_ICoreWebView2WebMessageReceivedEventHandler,
      [&app](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) { return on_web_message(app, args); });
  auto top_navigation = Handler<ICoreWebView2NavigationStartingEventHandler>::make(
      IID_ICoreWebView2NavigationStartingEventHandler,
      [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        return on_navigation_starting(args, Frame::top);
      });
  auto frame_navigation = Handler<ICoreWebView2NavigationStartingEventHandler>::make(
      IID_ICoreWebView2NavigationStartingEventHandler,
      [](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
        return on_navigation_starting(args, Frame::child);
      });
  auto new_window = Handler<ICoreWebView2NewWindowRequestedEventHandler>::make(
      IID_ICoreWebView2NewWindowRequestedEventHandler,
      [&app](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
        return on_new_window_requested(app, args);
      });
  // window.close() from the page asks the window to close, as the title bar does.
  auto close_requested = Handler<ICoreWebView2WindowCloseRequestedEventHandler>::make(
      IID_ICoreWebView2WindowCloseRequestedEventHandler, [&app](ICoreWebView2*, IUnknown*) {
        if (app.window != nullptr) PostMessageW(app.window, WM_CLOSE, 0, 0);
        return S_OK;
      });
  auto process_failed = Handler<ICoreWebView2ProcessFailedEventHandler>::make(
      IID_ICoreWebView2ProcessFailedEventHandler,
      [&app](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) { return on_process_failed(app, args); });
  const HRESULT codes[] = {
      web_view->add_WebResourceRequested(requested.get(), &token),
      web_view->add_WebMessageReceived(message.get(), &token),
      web_view->add_NavigationStarting(top_navigation.get(), &token),
      web_view->add_FrameNavigationStarting(frame_navigation.get(), &token),
      web_view->add_NewWindowRequested(new_window.get(), &token),
      web_view->add_WindowCloseRequested(close_requested.get(), &token),
      web_view->add_ProcessFailed(process_failed.get(), &token),
  };
  for (HRESULT code : codes) {
    if (FAILED(code)) return failure("attach the web view's event handlers", code);
  }
  return std::nullopt;
}

// The controller is ready: settings, events, the channel script, then the interface's root.
HRESULT on_controller_created(App& app, HRESULT code, ICoreWebView2Controller* created) {
  if (FAILED(code) || created == nullptr) {
    setup_failed(app, failure("create the web view", FAILED(code) ? code : E_UNEXPECTED));
    return S_OK;
  }
  app.controller = ComRef<ICoreWebView2Controller>::share(created);
  if (HRESULT got = app.controller->get_CoreWebView2(app.web_view.put()); FAILED(got)) {
    setup_failed(app, failure("reach the web view", got));
    return S_OK;
  }
  app.replies = std::make_unique<ReplyPoster>(app.web_view.get());
  const std::wstring error_reason = win32::widen(server_error_response().reason);
  if (HRESULT made = app.environment->CreateWebResourceResponse(nullptr, server_error_response().status,
                                                                error_reason.c_str(), L"", app.fallback_response.put());
      FAILED(made)) {
    setup_failed(app, failure("make the interface origin's error response", made));
    return S_OK;
  }
  if (auto error = apply_settings(app.web_view.get())) {
    setup_failed(app, *error);
    return S_OK;
  }
  if (auto error = attach_events(app)) {
    setup_failed(app, *error);
    return S_OK;
  }
  app.fit_to_window();
  app.controller->put_IsVisible(TRUE);
  app.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);

  // The page is loaded once the script is in place, so no document of the interface runs without it.
  const std::wstring script = win32::widen(channel_script(app.options->channel_token));
  auto script_added = Handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::make(
      IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, [&app](HRESULT added, LPCWSTR) {
        if (FAILED(added)) {
          setup_failed(app, failure("install the channel script", added));
          return S_OK;
        }
        const std::wstring root = win32::widen(kInterfaceRootUrl);
        if (HRESULT navigated = app.web_view->Navigate(root.c_str()); FAILED(navigated)) {
          setup_failed(app, failure("open the interface", navigated));
        }
        return S_OK;
      });
  if (HRESULT added = app.web_view->AddScriptToExecuteOnDocumentCreated(script.c_str(), script_added.get());
      FAILED(added)) {
    setup_failed(app, failure("install the channel script", added));
  }
  return S_OK;
}

void create_web_view(App& app) {
  auto controller_created = Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::make(
      IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
      [&app](HRESULT code, ICoreWebView2Controller* created_controller) {
        return on_controller_created(app, code, created_controller);
      });
  if (HRESULT code = app.environment->CreateCoreWebView2Controller(app.window, controller_created.get());
      FAILED(code)) {
    setup_failed(app, failure("create the web view", code));
  }
}

constexpr UINT_PTR kCloseTimer = 1;

// Whether a page is there to answer a close request: not while the web view is made again, nor
// once the notice has replaced it.
bool interface_shown(const App& app) { return app.web_view && app.frame != nullptr && app.frame->notice.empty(); }

void dispatch_page_event(App& app, const char* name) {
  if (!app.web_view) return;
  const std::wstring script = win32::widen(std::string("window.dispatchEvent(new Event('") + name + "'));");
  auto done = Handler<ICoreWebView2ExecuteScriptCompletedHandler>::make(IID_ICoreWebView2ExecuteScriptCompletedHandler,
                                                                        [](HRESULT, LPCWSTR) { return S_OK; });
  app.web_view->ExecuteScript(script.c_str(), done.get());
}

bool window_shown(const App& app) { return app.window != nullptr && IsWindowVisible(app.window); }
bool window_active(const App& app) { return window_shown(app) && GetForegroundWindow() == app.window; }

// Back on screen, in front and focused (a later start allowed this process the foreground, the
// summon shortcut's WM_HOTKEY gives it). The window the user was in is kept for a paste.
void show_window(App& app) {
  if (app.window == nullptr) return;
  const bool was_active = window_active(app);
  if (!was_active) app.previous_window = foreground_window_of_another_process();
  ShowWindow(app.window, IsIconic(app.window) ? SW_RESTORE : SW_SHOW);
  bring_to_foreground(app.window);
  if (app.controller) app.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  // The page puts the focus in the search box; a window that was active already is left as it is.
  if (!was_active && interface_shown(app)) dispatch_page_event(app, kWindowShownEvent);
}

WindowPresence::Hooks presence_hooks(App& app) {
  return {
      .show = [&app] { show_window(app); },
      .shown = [&app] { return window_shown(app); },
      .active = [&app] { return window_active(app); },
      .page_can_answer = [&app] { return interface_shown(app); },
      .reachable = [&app] { return app.listener && app.listener->listen(); },
  };
}

bool take_summon_shortcut(App& app, const DesktopSettings& settings) {
  if (!app.hotkey) return false;
  // Only a copy that keeps running can be summoned; with the setting off the keys stay free.
  return app.hotkey->take(settings.keep_running ? parse_summon_shortcut(settings.summon_shortcut) : std::nullopt);
}

DesktopHooks desktop_hooks(App& app) {
  return {
      .features = [] { return DesktopFeatures{.keep_running = true, .global_shortcut = true, .paste_back = true}; },
      .apply = [&app](const DesktopSettings& settings) { return take_summon_shortcut(app, settings); },
      .paste_back =
          [&app](Reply reply) {
            HWND target = std::exchange(app.previous_window, nullptr);
            if (app.window == nullptr || target == nullptr || !IsWindow(target)) return reply(Outcome::success(false));
            // Handed over while this process still has the foreground (the user's key was its last
            // input); hiding first would leave the choice of the next window to the system.
            bring_to_foreground(target);
            ShowWindow(app.window, SW_HIDE);
            paste_into(target, [reply = std::move(reply)](bool sent) { reply(Outcome::success(sent)); });
          },
  };
}

CloseHandshake::Hooks close_hooks(App& app) {
  return {
      .ask_page = [&app] { dispatch_page_event(app, kCloseRequestEvent); },
      .start_timer =
          [&app](std::chrono::milliseconds delay, std::function<void()> fire) {
            app.close_timer_fired = std::move(fire);
            if (app.window == nullptr ||
                SetTimer(app.window, kCloseTimer, static_cast<UINT>(delay.count()), nullptr) == 0) {
              app.close_timer_fired();  // no timer: the window must not wait for the page unbounded
            }
          },
      .close_window =
          [&app] {
            if (app.window != nullptr) DestroyWindow(app.window);
          },
      // Hidden: no taskbar button, nothing in Alt+Tab; the page keeps running.
      .hide_window =
          [&app] {
            if (app.window != nullptr) ShowWindow(app.window, SW_HIDE);
          },
  };
}

// COM for the window's thread, for as long as the run lasts.
class ComApartment {
 public:
  ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
  ~ComApartment() {
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

}  // namespace

std::optional<std::string> run_application(const AppDescription& description, const RunOptions& options) {
  ComApartment apartment;
  if (FAILED(apartment.result())) return failure("initialise COM", apartment.result());
  Loader loader;
  if (auto error = loader.load()) return "the WebView2 loader is missing: " + *error;

  App app;
  app.description = &description;
  app.options = &options;
  app.loader = &loader;
  app.tasks = make_main_thread_poster();
  auto environment = create_environment(loader, options.profile_dir);
  if (auto* error = std::get_if<std::string>(&environment)) return *error;
  app.environment = std::move(std::get<ComRef<ICoreWebView2Environment>>(environment));

  MainWindow state{&description.window, {}, {}, {}, {}, {}, {}, {}, {}};
  state.on_resized = [&app](HWND) { app.fit_to_window(); };
  state.on_moved = [&app](HWND) {
    if (app.controller) app.controller->NotifyParentWindowPositionChanged();
  };
  state.on_focused = [&app](HWND) {
    if (app.controller) app.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
  };
  // The window goes (or hides, with keepRunning on) once the page has written what was pending,
  // or after the limit.
  options.close->attach(close_hooks(app));
  options.presence->attach(presence_hooks(app));
  if (options.attach_desktop) options.attach_desktop(desktop_hooks(app));
  state.on_close = [&app](HWND) {
    app.options->presence->close_requested();
    return true;
  };
  state.on_hotkey = [&app](HWND, int id) {
    if (id == kSummonHotkeyId) app.options->presence->toggle();
  };
  // The session ends: the quit's handshake runs now, its messages pumped here (it closes the window
  // within its limit whatever the page does), then the services write everything, all before the
  // system may end the process.
  state.on_session_end = [&app](HWND window) {
    app.options->presence->quit_requested();
    pump_until_destroyed(window, 4 * kPageFlushLimit);
    if (app.options->session_ending) app.options->session_ending();
  };
  state.on_timer = [&app](HWND window, UINT_PTR id) {
    if (id != kCloseTimer) return;
    KillTimer(window, id);
    if (auto fire = std::exchange(app.close_timer_fired, nullptr)) fire();
  };
  auto created = create_main_window(&state);
  if (auto* error = std::get_if<std::string>(&created)) return *error;
  app.window = std::get<HWND>(created);
  app.frame = &state;
  ShowWindow(app.window, SW_SHOWNORMAL);
  UpdateWindow(app.window);
  SetForegroundWindow(app.window);
  app.hotkey = std::make_unique<SummonHotkey>(app.window);
  take_summon_shortcut(app, options.presence->settings());
  // Later starts reach this copy once its window exists (one that starts sooner runs on its own).
  if (!options.instance_address.empty()) {
    app.listener = std::make_unique<InstanceListener>(
        instance_names(options.instance_address),
        [&options](InstanceCommand command) { return options.presence->command(command); });
  }

  create_web_view(app);
  if (options.on_first_window && app.run_error.empty()) options.on_first_window();
  auto loop_error = run_message_loop();

  // The window is gone (or the loop failed): answers still on their way are dropped, then the web
  // view is closed.
  app.listener.reset();  // a later start no longer finds this copy
  app.hotkey.reset();
  abandon_pastes();
  if (IsWindow(app.window)) DestroyWindow(app.window);
  app.window = nullptr;
  options.close->attach({});  // the hooks point into `app`
  options.presence->attach({});
  if (options.attach_desktop) options.attach_desktop({});
  app.tasks->close();
  if (app.replies) app.replies->close();
  if (app.controller) app.controller->Close();
  app.fallback_response.reset();
  app.web_view.reset();
  app.controller.reset();
  app.environment.reset();
  if (!app.run_error.empty()) return app.run_error;
  return loop_error;
}

}  // namespace glyphery::platform
