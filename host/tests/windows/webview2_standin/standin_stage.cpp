/*
 * Takes a program through a scripted WebView2 session inside its own process and records what it
 * does. The exported entry sets up the stage on first use and posts the environment's completion
 * to a message-only window. That window runs delayed callbacks from a queue, and its timer takes
 * the scenario's steps in order, trying a waiting step again at a later tick. Event counts kept by
 * the log and replies stored by id decide when waiting steps may go on. The window belongs to the
 * thread that first asks for the stage, so that thread must pump messages or neither callbacks nor
 * steps run.
 */
#include "standin_stage.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <vector>

#include "../window_capture.h"

namespace glyphery::standin {
namespace {

constexpr UINT kRunTasks = WM_APP + 1;
constexpr UINT_PTR kStepTimer = 1;
constexpr UINT kStepMilliseconds = 20;
// A step that waits this long will not be answered: the run ends so the test fails with the log.
constexpr ULONGLONG kStepLimitMilliseconds = 120'000;
// The three exit statuses differ so that whoever started the process can tell a stuck step, a
// scenario error and a simulated log off apart.
constexpr int kStuckExitStatus = 99;
constexpr int kStandInErrorExitStatus = 98;
// The process ended as the system ends it once the session's end has been answered.
constexpr int kSessionEndedExitStatus = 97;

// A variable set to nothing counts as unset, so callers never get an empty string as a path.
std::optional<std::string> environment_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives none, while
// an empty one gives an empty string, which load_scenario then reports as invalid rather than
// missing.
std::optional<std::string> file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Edges, not a size: a 100 by 50 rectangle at (10, 20) becomes [10, 20, 110, 70].
Json rect_json(const RECT& rect) { return Json::array({rect.left, rect.top, rect.right, rect.bottom}); }

using test::client_size;

// The rows of the client area, as the window paints it, that hold anything but the window colour.
Json painted_rows(HWND window) {
  const test::PaintedRows painted = test::painted_rows(window);
  return {{"first", painted.first}, {"last", painted.last}, {"height", painted.height}};
}

// The token and origin the program appended to the channel script: `(window, "<token>", "<origin>");`.
std::optional<Json> channel_arguments(const std::string& script) {
  // Both searches run from the end because the call is appended after the script's own text. The
  // opening marker holds no closing bracket, so an end beyond call is at least call + 9 and the
  // length below can't wrap.
  const std::size_t call = script.rfind("(window, ");
  const std::size_t end = script.rfind(')');
  if (call == std::string::npos || end == std::string::npos || end < call) return std::nullopt;
  const std::string inner = script.substr(call + 9, end - call - 9);
  Json arguments = Json::parse("[" + inner + "]", nullptr, false);
  if (!arguments.is_array() || arguments.size() != 2 || !arguments[0].is_string()) return std::nullopt;
  return arguments;
}

}  // namespace

// Leaves the name of the call in the log, so a test can see which unsupported call the program
// made instead of only its reaction to E_NOTIMPL.
HRESULT not_implemented(const char* call) {
  Stage::get().log({{"event", "not_implemented"}, {"call", call}});
  return E_NOTIMPL;
}

// The first call decides the thread that owns the dispatcher window. Later calls from any thread
// get the same stage.
Stage& Stage::get() {
  static Stage* stage = new Stage();  // never destroyed: objects may be let go during exit
  return *stage;
}

Stage::Stage() {
  // Stay loaded to the end of the process: the dispatcher's window procedure lives here, and the
  // program frees the loader while objects of ours may still be around.
  HMODULE self = nullptr;
  // The address of Stage::get picks the module this code is in, not the executable. The handle is
  // also the instance that the window class is registered under.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&Stage::get), &self);
  // Must come before load_scenario, which may log a missing or invalid scenario and needs the path
  // for that.
  log_path_ = environment_text("GLYPHERY_WEBVIEW2_LOG").value_or("");
  load_scenario();
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = window_procedure;
  window_class.hInstance = self;
  window_class.lpszClassName = L"GlypheryWebView2StandIn";
  RegisterClassExW(&window_class);
  // A message-only window is never shown, yet takes posted messages and timers. The messages sent
  // while it is being created fall through to DefWindowProcW. They must not reach get(), because
  // the static stage is still under construction here.
  dispatcher_ =
      CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, self, nullptr);
  // Windows hands out WM_TIMER only when no posted message is waiting, so tasks already queued
  // normally run before the next tick tries a step.
  SetTimer(dispatcher_, kStepTimer, kStepMilliseconds, nullptr);
}

void Stage::load_scenario() {
  const auto path = environment_text("GLYPHERY_WEBVIEW2_SCENARIO");
  const auto text = path ? file_text(*path) : std::nullopt;
  // Without a readable file scenario_ stays an empty object: no steps run, no environment fails,
  // and the program can still start.
  if (!text) {
    log({{"event", "scenario_missing"}, {"path", path.value_or("")}});
    return;
  }
  // With exceptions off, bad JSON comes back as a discarded value. It is replaced by an empty
  // object, as is valid JSON of another type, because the later value() lookups throw on anything
  // that isn't an object.
  scenario_ = Json::parse(*text, nullptr, false);
  if (!scenario_.is_object()) {
    log({{"event", "scenario_invalid"}});
    scenario_ = Json::object();
  }
}

// Counts the event even when no log file is set, so wait steps work without one. The lock covers
// both the count and the write, which keeps lines from different threads whole.
void Stage::log(Json entry) {
  std::lock_guard lock(log_mutex_);
  if (entry.contains("event")) ++event_counts_[entry["event"].get<std::string>()];
  if (log_path_.empty()) return;
  // Appended and closed line by line: the test reads the log even when the process was killed.
  std::ofstream out(log_path_, std::ios::binary | std::ios::app);
  // Each entry is dumped without indentation to stay on one line. Invalid UTF-8 is replaced, since
  // the default handler would throw and lose the entry.
  out << entry.dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
}

// May be called from any thread. The task is queued before the message is posted, so the message
// can't arrive ahead of its task.
void Stage::post(std::function<void()> task) {
  {
    std::lock_guard lock(tasks_mutex_);
    tasks_.push_back(std::move(task));
  }
  PostMessageW(dispatcher_, kRunTasks, 0, 0);
}

LRESULT CALLBACK Stage::window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunTasks) {
    get().run_tasks();
    return 0;
  }
  if (message == WM_TIMER && wparam == kStepTimer) {
    get().advance();
    return 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Empties the whole queue for one message, including tasks added meanwhile. Messages left over
// from those posts then find nothing and return.
void Stage::run_tasks() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(tasks_mutex_);
      if (tasks_.empty()) return;
      // The task leaves the queue before it runs, and runs outside the lock. It can therefore post
      // another task without deadlock, and a nested message loop inside it can't run it twice.
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

// Numbers start at 1 and count failed requests too: with "fail_environments": [1] the first
// request gets E_FAIL and the second gets number 2. HRESULT is a long, a type distinct from int,
// so the variant tells a failure from a number by type alone.
std::variant<int, HRESULT> Stage::environment_requested(LPCWSTR browser_folder, LPCWSTR user_data_folder) {
  const int number = ++environments_;
  log({{"event", "create_environment"},
       {"number", number},
       {"browser_folder", browser_folder == nullptr ? Json(nullptr) : Json(utf8_of(browser_folder))},
       {"user_data_folder", user_data_folder == nullptr ? Json(nullptr) : Json(utf8_of(user_data_folder))}});
  const Json failing = scenario_.value("fail_environments", Json::array());
  for (const auto& n : failing) {
    if (n.is_number_integer() && n.get<int>() == number) return E_FAIL;
  }
  return number;
}

// Each hit uses up one injected time: {"get_Uri": 2} fails two calls and lets the third through.
// The map is filled only while a request step raises its event, so at other times this returns
// false.
bool Stage::inject_failure(const char* call) {
  auto found = failures_.find(call);
  if (found == failures_.end() || found->second <= 0) return false;
  --found->second;
  log({{"event", "injected_failure"}, {"call", call}});
  return true;
}

void Stage::controller_created(Controller& controller) {
  controllers_.push_back(ComRef<Controller>::share(&controller));
  log({{"event", "controller_created"}, {"environment", controller.web_view().environment()}});
}

// Only logs. The entry stays in controllers_, because steps such as close_window still need the
// parent window after the web view is closed.
void Stage::controller_closed(Controller& controller) {
  log({{"event", "controller_closed"}, {"environment", controller.web_view().environment()}});
}

// Searches from the newest back, so a web view made after a failure is preferred to an older one
// that is still open.
Controller* Stage::live_controller() const {
  for (auto it = controllers_.rbegin(); it != controllers_.rend(); ++it) {
    if (!(*it)->web_view().closed()) return it->get();
  }
  return nullptr;
}

// The newest script that carries channel arguments wins. Without one the token is empty.
std::string Stage::channel_token(const WebView& web_view) const {
  for (auto it = web_view.scripts().rbegin(); it != web_view.scripts().rend(); ++it) {
    if (auto arguments = channel_arguments(*it)) return (*arguments)[0].get<std::string>();
  }
  return "";
}

void Stage::navigated(WebView& web_view, const std::string& uri) {
  Json channel = nullptr;
  // Runs through every script without stopping, so the last match is kept, the same one
  // channel_token finds. Only the token's length is logged.
  for (const auto& script : web_view.scripts()) {
    if (auto arguments = channel_arguments(script))
      channel = {{"token_length", (*arguments)[0].get<std::string>().size()}, {"origin", (*arguments)[1]}};
  }
  log({{"event", "navigate"},
       {"environment", web_view.environment()},
       {"uri", uri},
       {"scripts_added", web_view.scripts().size()},
       {"scripts_completed", web_view.scripts_completed()},
       {"channel_script", channel},
       {"settings", web_view.settings().values()},
       {"filters", web_view.filters()}});
  // The load itself comes later, from the message loop, as the runtime's does.
  ComRef<WebView> held = ComRef<WebView>::share(&web_view);
  // std::function needs a callable it can copy, and the shared pointer provides that whatever
  // ComRef allows. It also holds the reference until the task has run.
  post([this, held = std::make_shared<ComRef<WebView>>(std::move(held)), uri] {
    WebView& view = *held->get();
    // The program may have closed the view between the navigate call and this task.
    if (view.closed()) return;
    const NavigationOutcome navigation = view.raise_navigation(uri, true);
    log({{"event", "navigation_starting"}, {"frame", "top"}, {"uri", uri}, {"cancelled", navigation.cancelled}});
    if (navigation.cancelled) return;
    // Stays 0 when no filter matches the address or when the answer isn't one of our own response
    // objects.
    int status = 0;
    if (view.filtered(uri)) {
      auto response = view.raise_resource_request(uri);
      if (Response* ours = Response::ours(response.get())) status = ours->status();
    }
    log({{"event", "document"}, {"environment", view.environment()}, {"uri", uri}, {"status", status}});
  });
}

// Text that doesn't parse is logged but not stored. A message with an id but no "reply" is stored
// as null, which still satisfies a wait for that id, and a repeated id replaces the earlier reply.
void Stage::reply_posted(WebView& web_view, const std::string& json) {
  Json message = Json::parse(json, nullptr, false);
  log({{"event", "reply"}, {"environment", web_view.environment()}, {"message", message}});
  if (message.is_object() && message.contains("id") && message["id"].is_string()) {
    replies_[message["id"].get<std::string>()] = message.value("reply", Json(nullptr));
  }
}

void Stage::script_executed(WebView& web_view, const std::string& script) {
  log({{"event", "execute_script"}, {"environment", web_view.environment()}, {"script", script}});
  // The interface answers a close request once it has written what was pending.
  if (script.find("glyphery-close-request") != std::string::npos && scenario_.value("page_answers_close", false)) {
    const Json call = {
        {"id", "page-flushed"}, {"token", channel_token(web_view)}, {"name", "page_flushed"}, {"args", Json::object()}};
    ComRef<WebView> held = ComRef<WebView>::share(&web_view);
    // The answer goes through the queue, so it reaches the program after its script call has
    // returned, not from within it.
    post([this, held = std::make_shared<ComRef<WebView>>(std::move(held)), text = call.dump()] {
      if ((*held)->closed()) return;
      log({{"event", "page_answered_close"}});
      (*held)->raise_web_message("http://glyphery.localhost/", text, true);
    });
  }
}

// Copies the text and fills in placeholders on the way. In a{{token}}b the opening is at 1 and the
// closing at 8, so the name is the 5 characters from 3 and copying resumes at 10. An unknown name
// is kept as written, and an unclosed placeholder ends the search with the rest copied unchanged.
std::optional<std::string> Stage::expand(const std::string& text) const {
  std::string out;
  std::size_t at = 0;
  const Controller* controller = live_controller();
  while (at < text.size()) {
    const std::size_t open = text.find("{{", at);
    if (open == std::string::npos) break;
    const std::size_t close = text.find("}}", open);
    if (close == std::string::npos) break;
    out.append(text, at, open - at);
    const std::string name = text.substr(open + 2, close - open - 2);
    if (name == "token") {
      out += controller != nullptr ? channel_token(controller->web_view()) : "";
    } else if (name.rfind("value:", 0) == 0) {
      auto reply = replies_.find(name.substr(6));
      if (reply == replies_.end()) return std::nullopt;
      // dump() gives JSON text: a string value arrives with its quotes and a number without, ready
      // to stand as a value in a "json" message.
      out += reply->second.value("value", Json(nullptr)).dump();
    } else {
      out.append(text, open, close + 2 - open);
    }
    at = close + 2;
  }
  out.append(text, at, std::string::npos);
  return out;
}

void Stage::inspect_window() {
  Controller* controller = live_controller();
  // Once every web view is closed, the newest one still leads to the window.
  if (controller == nullptr && !controllers_.empty()) controller = controllers_.back().get();
  HWND window = controller != nullptr ? controller->parent() : nullptr;
  if (window == nullptr || !IsWindow(window)) {
    log({{"event", "window"}, {"found", false}});
    return;
  }
  wchar_t title[128] = {};
  GetWindowTextW(window, title, 128);
  const SIZE start = client_size(window);
  RECT outer;
  GetWindowRect(window, &outer);
  // The minimum: a shrink far below it, then the size it had.
  SetWindowPos(window, nullptr, 0, 0, 200, 200, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The resize has been handled by the time SetWindowPos returns, so this is the size the window
  // settled on, whatever minimum it enforces. The web view's bounds are taken at the same moment
  // to show whether they followed.
  const SIZE minimum = client_size(window);
  const Json bounds_at_minimum = controller != nullptr ? rect_json(controller->bounds()) : Json(nullptr);
  // SetWindowPos takes the outer size, frame included, which is why the outer rectangle was saved
  // and not the client one.
  SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT client;
  GetClientRect(window, &client);
  // The title, icons, visibility and painted rows are read after the size is restored. The icons
  // are those of the window class, so one set only through WM_SETICON would not show here.
  log({{"event", "window"},
       {"found", true},
       {"dpi", GetDpiForWindow(window)},
       {"client", Json::array({start.cx, start.cy})},
       {"minimum_client", Json::array({minimum.cx, minimum.cy})},
       {"client_after", rect_json(client)},
       {"title", utf8_of(title)},
       {"icon", GetClassLongPtrW(window, GCLP_HICON) != 0},
       {"small_icon", GetClassLongPtrW(window, GCLP_HICONSM) != 0},
       {"visible_window", IsWindowVisible(window) != FALSE},
       {"web_view_bounds", controller != nullptr ? rect_json(controller->bounds()) : Json(nullptr)},
       {"web_view_bounds_at_minimum", bounds_at_minimum},
       {"web_view_visible", controller != nullptr && controller->visible()},
       {"painted", painted_rows(window)}});
}

// A waiting step is run again from its beginning on a later tick. Each branch must therefore
// return waiting before it logs or raises anything, or those effects would repeat.
Stage::Step Stage::run_step(const Json& step) {
  const std::string action = step.value("do", "");
  if (action == "wait") {
    if (step.contains("reply")) return replies_.contains(step["reply"].get<std::string>()) ? Step::done : Step::waiting;
    // Counts run from the start of the process, so an event logged before this step began also
    // satisfies it. To wait for a second occurrence the step must give "count": 2.
    const auto found = event_counts_.find(step.value("event", ""));
    const int have = found == event_counts_.end() ? 0 : found->second;
    return have >= step.value("count", 1) ? Step::done : Step::waiting;
  }
  if (action == "inspect_window") {
    inspect_window();
    return Step::done;
  }
  if (action == "wait_window") {
    const bool visible = step.value("visible", true);
    // Takes the newest controller even if it is closed, since the window can outlive its web view.
    HWND window = controllers_.empty() ? nullptr : controllers_.back()->parent();
    if (window == nullptr || (IsWindowVisible(window) != FALSE) != visible) return Step::waiting;
    log({{"event", "window_visible"}, {"value", visible}, {"foreground", GetForegroundWindow() == window}});
    return Step::done;
  }
  if (action == "end_session") {  // log off: the query, then the end, then the process is gone
    HWND window = controllers_.empty() ? nullptr : controllers_.back()->parent();
    if (window == nullptr) return Step::waiting;
    // SendMessageW returns only after the program has handled the message. The answer is logged,
    // but the end is sent whether the program agreed or not.
    const LRESULT agreed = SendMessageW(window, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
    log({{"event", "query_end_session"}, {"agreed", agreed != FALSE}});
    SendMessageW(window, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);
    log({{"event", "session_ended"}});
    // Ends the process without running destructors or exit handlers. The log needs no flush,
    // because each entry was closed when written.
    TerminateProcess(GetCurrentProcess(), kSessionEndedExitStatus);
    return Step::done;
  }
  if (action == "close_window") {  // also once no web view is left
    log({{"event", "close_window"}});
    // Posted, not sent, so the program handles the close from its message loop after this step is
    // done.
    if (!controllers_.empty()) PostMessageW(controllers_.back()->parent(), WM_CLOSE, 0, 0);
    return Step::done;
  }
  Controller* controller = live_controller();
  if (controller == nullptr) return Step::waiting;  // a web view is being made again
  WebView& web_view = controller->web_view();
  const std::string uri = step.value("uri", "");
  if (action == "request") {
    // Cleared before and after the event, so failures apply to this request alone.
    failures_.clear();
    const Json fail = step.value("fail", Json::object());
    for (const auto& [call, times] : fail.items()) failures_[call] = times.get<int>();
    auto response = web_view.raise_resource_request(uri);
    failures_.clear();
    Json entry = {{"event", "response"}, {"uri", uri}, {"filtered", web_view.filtered(uri)}};
    const Response* ours = Response::ours(response.get());
    // Without a response object of ours the entry has "answered" false and carries no status,
    // headers or body size.
    entry["answered"] = ours != nullptr;
    if (ours != nullptr) {
      const auto body = ours->body();
      entry["status"] = ours->status();
      entry["reason"] = ours->reason();
      entry["headers"] = ours->headers();
      // Null means the response has no body at all, while 0 means an empty one.
      entry["body_bytes"] = body ? Json(body->size()) : Json(nullptr);
      if (body && step.contains("body_file")) {
        std::ofstream(step["body_file"].get<std::string>(), std::ios::binary) << *body;
      }
    }
    log(entry);
    return Step::done;
  }
  if (action == "message") {
    // "text" wins when a step has both keys. The flag tells the web view whether to deliver a
    // string or JSON.
    const bool as_string = step.contains("text");
    auto text = expand(step.value(as_string ? "text" : "json", ""));
    if (!text) return Step::waiting;
    // Logged before the event is raised, so whatever the program does in response follows it in
    // the log.
    log({{"event", "web_message"}, {"source", step.value("source", "")}});
    web_view.raise_web_message(step.value("source", ""), *text, as_string);
    return Step::done;
  }
  if (action == "navigate_top" || action == "navigate_frame") {
    const bool top = action == "navigate_top";
    const NavigationOutcome outcome = web_view.raise_navigation(uri, top);
    log({{"event", "navigation_starting"},
         {"frame", top ? "top" : "child"},
         {"uri", uri},
         {"cancelled", outcome.cancelled}});
    return Step::done;
  }
  if (action == "new_window") {
    const NewWindowOutcome outcome = web_view.raise_new_window(uri);
    log({{"event", "new_window"},
         {"uri", uri},
         {"handled", outcome.handled},
         {"new_window_set", outcome.new_window_set}});
    return Step::done;
  }
  if (action == "process_failed") {
    // The number is passed on unchecked as the WebView2 enumeration value. The default 0 is the
    // exit of the browser process.
    const int kind = step.value("kind", 0);
    log({{"event", "process_failed"}, {"environment", web_view.environment()}, {"kind", kind}});
    web_view.raise_process_failed(static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(kind));
    return Step::done;
  }
  if (action == "window_close_requested") {
    log({{"event", "window_close_requested"}});
    web_view.raise_window_close_requested();
    return Step::done;
  }
  // Counts as done, so a misspelt action shows in the log instead of holding up the run until the
  // time limit.
  log({{"event", "unknown_step"}, {"step", step}});
  return Step::done;
}

// Scenario mistakes surface as JSON exceptions, for instance {"do": 5}, where a string is
// expected. Ending the process here also keeps them from unwinding through the window procedure.
Stage::Step Stage::run_step_guarded(const Json& step) {
  try {
    return run_step(step);
  } catch (const std::exception& error) {
    // A fault of the stand-in or its scenario, never to be taken for the program's.
    log({{"event", "standin_error"}, {"step", step}, {"what", error.what()}});
    ExitProcess(kStandInErrorExitStatus);
  }
}

void Stage::advance() {
  // A step can run a nested message loop, for example when the program opens a dialog in a
  // handler. The timer would then call in again and start the same step a second time.
  if (advancing_) return;
  advancing_ = true;
  const Json steps = scenario_.value("steps", Json::array());
  while (next_step_ < steps.size()) {
    // Zero marks a step that hasn't been tried yet. The time is set once and kept across ticks, so
    // the limit covers the step's whole wait.
    if (step_started_ == 0) step_started_ = GetTickCount64();
    if (run_step_guarded(steps[next_step_]) == Step::waiting) {
      if (GetTickCount64() - step_started_ > kStepLimitMilliseconds) {
        log({{"event", "stuck"}, {"step", next_step_}, {"waiting_for", steps[next_step_]}});
        ExitProcess(kStuckExitStatus);
      }
      break;
    }
    // Done steps follow one another within the same tick, and only a waiting one gives control
    // back to the message loop.
    ++next_step_;
    step_started_ = 0;
    if (next_step_ == steps.size()) log({{"event", "scenario_done"}});
  }
  advancing_ = false;
}

}  // namespace glyphery::standin

// The loader's one entry the program calls. The browser folder and options are logged, not used.
extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR browserExecutableFolder, PCWSTR userDataFolder, ICoreWebView2EnvironmentOptions* /*environmentOptions*/,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* environmentCreatedHandler) {
  using namespace glyphery::standin;
  // Checked before Stage::get(), so a call without a handler sets up no stage and uses no number.
  if (environmentCreatedHandler == nullptr) return E_POINTER;
  Stage& stage = Stage::get();
  // Numbered and logged during the call itself, so numbers follow the order of the program's
  // calls.
  const auto requested = stage.environment_requested(browserExecutableFolder, userDataFolder);
  auto handler = std::make_shared<ComRef<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>>(
      ComRef<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>::share(environmentCreatedHandler));
  // The handler runs from the message loop after this function has returned S_OK. An injected
  // failure therefore reaches the program through Invoke and not through the return value.
  stage.post([handler, requested] {
    if (const HRESULT* failure = std::get_if<HRESULT>(&requested)) {
      (*handler)->Invoke(*failure, nullptr);
      Stage::get().log({{"event", "environment_failed"}});
      return;
    }
    // This local reference keeps the environment alive during Invoke. By COM's rules a handler
    // that wants to keep it must add its own.
    ComRef<Environment> environment(new Environment(std::get<int>(requested)));
    (*handler)->Invoke(S_OK, environment.get());
  });
  return S_OK;
}
