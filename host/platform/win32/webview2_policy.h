// The WebView2 window's decisions as plain functions, apart from the COM calls that carry them out:
// what a request to the interface origin is answered with, which documents may use the channel or
// be navigated to, what a new-window request does, the channel's wire format and the texts of a
// failed start. Nothing here needs the WebView2 runtime, so all of it is tested under Wine.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/assets/asset_table.h"
#include "core/outcome.h"

namespace glyphery::platform::webview2 {

// The interface origin: plain http under ".localhost", which Chromium treats as a secure context
// and never looks up; every request to it is answered from the asset table.
inline constexpr std::string_view kInterfaceOrigin = "http://glyphery.localhost";
inline constexpr std::string_view kInterfaceRootUrl = "http://glyphery.localhost/";
// The WebResourceRequested filter: the interface origin's requests only.
inline constexpr std::string_view kInterfaceRequestFilter = "http://glyphery.localhost/*";

// The package's loader, shipped beside the executable, and its entry point.
inline constexpr std::string_view kLoaderFileName = "WebView2Loader.dll";
inline constexpr std::string_view kCreateEnvironmentEntry = "CreateCoreWebView2EnvironmentWithOptions";
// The profile's folder inside the program's local data folder.
inline constexpr std::string_view kProfileFolderName = "EBWebView";

struct InterfaceResponse {
  int status = 200;
  std::string reason;
  std::string content_type;  // empty: no Content-Type header
  std::string body;
};

// The answer to a request the filter handed over: an interface-origin URI gets its asset (the
// entry document for unknown paths, as the asset handler decides); any other URI, which the filter
// should never pass, is refused with 403 so that it cannot reach the network either.
InterfaceResponse answer_interface_request(std::span<const AssetEntry> table, std::string_view uri);

// The response's header block for CreateWebResourceResponse ("Name: value" lines).
std::string response_headers(const InterfaceResponse& response);

// What a request gets when its asset cannot be handed over: 500, no body.
InterfaceResponse server_error_response();

// How a WebResourceRequested event was answered: with the asset (or the 403 of a foreign URI),
// with the 500 response once a step of that failed, with the response made ready when the web
// view was set up once even the 500 could not be made, or not at all: nothing was left to answer
// with.
enum class ResourceAnswer { answered, server_error, fallback, unanswered };

// Sets `answer` on the event: a body stream, a response of it, the response on the event. `Steps`
// carries out WebView2's calls (see answer_resource_request); false when one of them failed.
template <typename Steps>
bool put_interface_response(Steps& steps, const InterfaceResponse& answer) {
  auto body = steps.make_body(answer.body);
  if (!body) return false;
  auto response = steps.make_response(*body, answer.status, answer.reason, response_headers(answer));
  if (!response) return false;
  return steps.put_response(*response);
}

// Answers a request the filter handed over. An event left without a response sends its request on
// to the network, where whatever listens on port 80 of 127.0.0.1 would be served as the interface
// origin and given the channel, so every failure falls back to a local answer. `Steps` provides:
//   std::optional<std::string> request_uri();  the request's URI, none when it cannot be read
//   std::optional<Body> make_body(std::string_view bytes);  a stream of the bytes (none needed when empty)
//   std::optional<Response> make_response(Body&, int status, std::string_view reason, std::string_view headers);
//   bool put_response(Response&);
//   bool put_fallback();  sets the response made when the web view was set up
template <typename Steps>
ResourceAnswer answer_resource_request(std::span<const AssetEntry> table, Steps& steps) {
  const std::optional<std::string> uri = steps.request_uri();
  if (uri && put_interface_response(steps, answer_interface_request(table, *uri))) return ResourceAnswer::answered;
  if (put_interface_response(steps, server_error_response())) return ResourceAnswer::server_error;
  if (steps.put_fallback()) return ResourceAnswer::fallback;
  return ResourceAnswer::unanswered;
}

// A document of the interface origin (asset requests and navigation).
bool is_interface_document(std::string_view uri);

// Whether a message of the web view's WebMessageReceived, sent by the document at `source`, is the
// interface speaking. That event hears the top-level document only (a frame's posts go to its own
// ICoreWebView2Frame's event, which the window never subscribes to), so the source's origin decides.
bool channel_message_from_interface(std::string_view source);

enum class Frame { top, child };
// NavigationStarting and FrameNavigationStarting: the top frame stays on the interface origin;
// child frames may also hold inert blank documents. Everything else is cancelled.
bool navigation_allowed(std::string_view uri, Frame frame);

enum class NewWindow { open_in_browser, ignore };
// NewWindowRequested is always handled without a new window; an http(s) address outside the
// interface origin goes to the default browser.
NewWindow decide_new_window(std::string_view uri);

// ProcessFailed: what a failed WebView2 process asks of the window. `kind` is the event's
// COREWEBVIEW2_PROCESS_FAILED_KIND. The browser process gone closes the web view, so a new one is
// made; the top page's renderer gone leaves an error page, so the interface is loaded again. The
// rest (a child frame's, utility, GPU or plug-in processes) WebView2 restarts by itself, and an
// unresponsive renderer is left to recover, as the GTK window leaves it.
enum class ProcessRecovery { none, reload_interface, recreate_web_view };
// The two kinds that need the window (the SDK's values; the backend checks them against WebView2.h).
inline constexpr int kBrowserProcessExited = 0;
inline constexpr int kRenderProcessExited = 1;
ProcessRecovery recovery_for_process_failure(int kind);

// A step of setting up a web view failed (its environment, controller, settings, events, channel
// script or first navigation). The web view of the start ends the run, which then exits with
// status 101; one made again after its browser process died leaves the window open with the
// notice in its place, as a recovery that gave up does.
enum class WebViewSetup { first, recreated };
enum class SetupFailure { end_run, show_notice };
SetupFailure on_web_view_setup_failure(WebViewSetup which);

// The channel's messages. The page posts one string per call, the JSON object of the host-command
// channel plus its call id: {"id": "...", "token": ..., "name": ..., "args": {...}}. The id of a
// message, or none when it has no usable one (it cannot be answered then).
std::optional<std::string> web_message_call_id(std::string_view raw);
inline constexpr std::size_t kMaxCallIdLength = 128;

// The JSON text posted back with PostWebMessageAsJson: {"id": id, "reply": <encoded reply>}.
std::string encode_web_reply(std::string_view id, std::string_view encoded_reply);

// The script for AddScriptToExecuteOnDocumentCreated: the embedded channel source called with the
// page's window, this run's token and the interface origin.
std::string channel_script(std::string_view token);

// Why the environment could not be made, for the fatal start-up message. `code` is the HRESULT,
// `description` the system's text for it.
std::string describe_environment_failure(std::uint32_t code, std::string_view description);
// HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND): the loader found no installed runtime.
inline constexpr std::uint32_t kRuntimeNotFound = 0x80070002u;
// Shown in a message box when the program has no standard error stream to write to (started from
// the desktop), so that a missing runtime does not look like a program that never starts.
inline constexpr std::string_view kRuntimeMissingNotice =
    "Glyphery 需要 Microsoft Edge WebView2 运行时，但这台电脑上没有安装。\n"
    "请从 https://go.microsoft.com/fwlink/p/?LinkId=2124703 下载安装后再打开 Glyphery。";

}  // namespace glyphery::platform::webview2
