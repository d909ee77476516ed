// The stand-in runtime's one stage per process: the scenario (a JSON file named by
// GLYPHERY_WEBVIEW2_SCENARIO), the log of what the program did (JSON lines in the file named by
// GLYPHERY_WEBVIEW2_LOG), the queue that runs completion handlers later on the window's thread, as
// the real runtime does, and the step runner that raises the scenario's events.
//
// Scenario: {"steps": [...], "fail_environments": [n, ...], "page_answers_close": bool}
// Steps ("do"):
//   wait            {"event": name, "count": n} until the log holds n such entries, or {"reply": id}
//   request         {"uri", "body_file"?, "fail"?: {"get_Request"|"get_Uri"|"CreateWebResourceResponse"|
//                   "put_Response": times}}  a WebResourceRequested event, logged as "response"
//   message         {"source", "text"} or {"source", "json"}  a WebMessageReceived event; in the text
//                   {{token}} is the token from the channel script and {{value:ID}} the value of
//                   reply ID (the step waits for that reply)
//   navigate_top, navigate_frame  {"uri"}  NavigationStarting / FrameNavigationStarting
//   new_window      {"uri"}  NewWindowRequested
//   process_failed  {"kind": COREWEBVIEW2_PROCESS_FAILED_KIND}
//   window_close_requested  WindowCloseRequested (window.close() in the page)
//   inspect_window  logs the main window: DPI, client and minimum size, title, icon, painted rows
//   close_window    WM_CLOSE to the main window (its title bar's close)
//   wait_window     {"visible": bool} until the main window is shown or hidden, logged as
//                   "window_visible" (with whether it has the foreground)
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "standin_objects.h"

namespace glyphery::standin {

class Stage {
 public:
  // The process's stage; set up by the first environment.
  static Stage& get();

  // The start of CreateCoreWebView2EnvironmentWithOptions: the number of this environment, or the
  // failure the scenario asks for it.
  std::variant<int, HRESULT> environment_requested(LPCWSTR browser_folder, LPCWSTR user_data_folder);

  void log(Json entry);
  // Runs `task` from the message loop of the thread that made the first environment.
  void post(std::function<void()> task);

  // The scenario's failure injection: true when `call` must fail now (once per injected time).
  bool inject_failure(const char* call);

  // Reports from the objects.
  void controller_created(Controller& controller);
  void controller_closed(Controller& controller);
  void navigated(WebView& web_view, const std::string& uri);
  void reply_posted(WebView& web_view, const std::string& json);
  void script_executed(WebView& web_view, const std::string& script);

  // The response objects made and still alive, so put_Response can tell one of ours.
  std::set<void*>& responses() { return responses_; }

 private:
  Stage();
  void load_scenario();
  static LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void run_tasks();
  void advance();  // runs steps until one has to wait
  enum class Step { done, waiting };
  Step run_step(const Json& step);
  Step run_step_guarded(const Json& step);                           // a stand-in fault ends the run, logged
  std::optional<std::string> expand(const std::string& text) const;  // none while a reply is awaited
  Controller* live_controller() const;
  void inspect_window();
  std::string channel_token(const WebView& web_view) const;

  HWND dispatcher_ = nullptr;
  std::mutex tasks_mutex_;
  std::deque<std::function<void()>> tasks_;
  std::mutex log_mutex_;
  std::string log_path_;
  Json scenario_ = Json::object();
  std::size_t next_step_ = 0;
  ULONGLONG step_started_ = 0;
  bool advancing_ = false;
  int environments_ = 0;
  std::map<std::string, int> event_counts_;
  std::map<std::string, Json> replies_;
  std::map<std::string, int> failures_;          // of the request being raised
  std::vector<ComRef<Controller>> controllers_;  // every one made, newest last
  std::set<void*> responses_;
};

}  // namespace glyphery::standin
