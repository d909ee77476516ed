// The stand-in runtime's objects: environment, controller, web view, settings and the event
// arguments, each implementing only the calls glyphery.exe makes; every other method answers
// E_NOTIMPL and is logged. What they are asked is reported to the stage (standin_stage.h), which
// writes the log and raises the scenario's events through them.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "WebView2.h"
#include "platform/win32/webview2_com.h"
#include "standin_com.h"

namespace glyphery::standin {

using Json = nlohmann::json;
using platform::webview2::ComRef;

// The answer of every call the program is not expected to make: E_NOTIMPL, and a line in the log,
// so a test sees the program start to use one.
HRESULT not_implemented(const char* call);

class Environment final : public ComObject<ICoreWebView2Environment> {
 public:
  explicit Environment(int number) : ComObject(IID_ICoreWebView2Environment), number_(number) {}
  int number() const { return number_; }

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase,
                                                      LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** response) override;
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler*,
                                                           EventRegistrationToken*) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken) override {
    return not_implemented(__func__);
  }

 private:
  int number_;
};

// A response made by CreateWebResourceResponse; the stage reads it back once the handler set it.
class Response final : public ComObject<ICoreWebView2WebResourceResponse> {
 public:
  Response(IStream* content, int status, std::string reason, std::string headers);
  ~Response() override;

  // The object behind `response` when the stand-in made it, else null.
  static Response* ours(ICoreWebView2WebResourceResponse* response);

  int status() const { return status_; }
  const std::string& reason() const { return reason_; }
  const std::string& headers() const { return headers_; }
  std::optional<std::string> body() const;  // none when the stream cannot be read; "" without a stream

  HRESULT STDMETHODCALLTYPE get_Content(IStream**) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders**) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE get_StatusCode(int*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE put_StatusCode(int) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR) override { return not_implemented(__func__); }

 private:
  ComRef<IStream> content_;
  int status_;
  std::string reason_;
  std::string headers_;
};

// The settings the program puts; read back into the log.
class Settings final : public ComObject<ICoreWebView2Settings> {
 public:
  Settings() : ComObject(IID_ICoreWebView2Settings) {}
  const Json& values() const { return values_; }

#define GLYPHERY_STANDIN_SETTING(Name)                                                       \
  HRESULT STDMETHODCALLTYPE get_##Name(BOOL*) override { return not_implemented(__func__); } \
  HRESULT STDMETHODCALLTYPE put_##Name(BOOL value) override {                                \
    values_[#Name] = value != FALSE;                                                         \
    return S_OK;                                                                             \
  }
  GLYPHERY_STANDIN_SETTING(IsScriptEnabled)
  GLYPHERY_STANDIN_SETTING(IsWebMessageEnabled)
  GLYPHERY_STANDIN_SETTING(AreDefaultScriptDialogsEnabled)
  GLYPHERY_STANDIN_SETTING(IsStatusBarEnabled)
  GLYPHERY_STANDIN_SETTING(AreDevToolsEnabled)
  GLYPHERY_STANDIN_SETTING(AreDefaultContextMenusEnabled)
  GLYPHERY_STANDIN_SETTING(AreHostObjectsAllowed)
  GLYPHERY_STANDIN_SETTING(IsZoomControlEnabled)
  GLYPHERY_STANDIN_SETTING(IsBuiltInErrorPageEnabled)
#undef GLYPHERY_STANDIN_SETTING

 private:
  Json values_ = Json::object();
};

// What a web view's event handlers did with one event.
struct NavigationOutcome {
  bool cancelled = false;
};
struct NewWindowOutcome {
  bool handled = false;
  bool new_window_set = false;
};

class WebView final : public ComObject<ICoreWebView2> {
 public:
  explicit WebView(int environment);

  int environment() const { return environment_; }
  bool closed() const { return closed_; }
  void close() { closed_ = true; }
  const Settings& settings() const { return *settings_.get(); }
  const std::vector<std::string>& filters() const { return filters_; }
  const std::vector<std::string>& scripts() const { return scripts_; }
  int scripts_completed() const { return scripts_completed_; }
  // Whether a request for `uri` passes one of the program's WebResourceRequested filters.
  bool filtered(const std::string& uri) const;

  // The scenario's events, raised on this web view's handlers.
  NavigationOutcome raise_navigation(const std::string& uri, bool top_frame);
  // The response the handlers set; null when they set none.
  ComRef<ICoreWebView2WebResourceResponse> raise_resource_request(const std::string& uri);
  void raise_web_message(const std::string& source, const std::string& text, bool as_string);
  NewWindowOutcome raise_new_window(const std::string& uri);
  void raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind);
  void raise_window_close_requested();

  HRESULT STDMETHODCALLTYPE get_Settings(ICoreWebView2Settings** settings) override;
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE Navigate(LPCWSTR uri) override;
  HRESULT STDMETHODCALLTYPE NavigateToString(LPCWSTR) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE add_NavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                   EventRegistrationToken* token) override {
    return subscribe(top_navigation_, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationStarting(EventRegistrationToken) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE add_ContentLoading(ICoreWebView2ContentLoadingEventHandler*,
                                               EventRegistrationToken*) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_ContentLoading(EventRegistrationToken) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE add_SourceChanged(ICoreWebView2SourceChangedEventHandler*,
                                              EventRegistrationToken*) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_SourceChanged(EventRegistrationToken) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE add_HistoryChanged(ICoreWebView2HistoryChangedEventHandler*,
                                               EventRegistrationToken*) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_HistoryChanged(EventRegistrationToken) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE add_NavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*,
                                                    EventRegistrationToken*) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_NavigationCompleted(EventRegistrationToken) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationStarting(ICoreWebView2NavigationStartingEventHandler* handler,
                                                        EventRegistrationToken* token) override {
    return subscribe(frame_navigation_, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationStarting(EventRegistrationToken) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE add_FrameNavigationCompleted(ICoreWebView2NavigationCompletedEventHandler*,
                                                         EventRegistrationToken*) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_FrameNavigationCompleted(EventRegistrationToken) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE add_ScriptDialogOpening(ICoreWebView2ScriptDialogOpeningEventHandler*,
                                                    EventRegistrationToken*) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_ScriptDialogOpening(EventRegistrationToken) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE add_PermissionRequested(ICoreWebView2PermissionRequestedEventHandler*,
                                                    EventRegistrationToken*) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_PermissionRequested(EventRegistrationToken) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE add_ProcessFailed(ICoreWebView2ProcessFailedEventHandler* handler,
                                              EventRegistrationToken* token) override {
    return subscribe(process_failed_, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_ProcessFailed(EventRegistrationToken) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE AddScriptToExecuteOnDocumentCreated(
      LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE RemoveScriptToExecuteOnDocumentCreated(LPCWSTR) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE ExecuteScript(LPCWSTR javaScript,
                                          ICoreWebView2ExecuteScriptCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE CapturePreview(COREWEBVIEW2_CAPTURE_PREVIEW_IMAGE_FORMAT, IStream*,
                                           ICoreWebView2CapturePreviewCompletedHandler*) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE Reload() override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE PostWebMessageAsJson(LPCWSTR webMessageAsJson) override;
  HRESULT STDMETHODCALLTYPE PostWebMessageAsString(LPCWSTR) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE add_WebMessageReceived(ICoreWebView2WebMessageReceivedEventHandler* handler,
                                                   EventRegistrationToken* token) override {
    return subscribe(web_message_, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_WebMessageReceived(EventRegistrationToken) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE
  CallDevToolsProtocolMethod(LPCWSTR, LPCWSTR, ICoreWebView2CallDevToolsProtocolMethodCompletedHandler*) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE get_BrowserProcessId(UINT32*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE get_CanGoBack(BOOL*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE get_CanGoForward(BOOL*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE GoBack() override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE GoForward() override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE GetDevToolsProtocolEventReceiver(LPCWSTR,
                                                             ICoreWebView2DevToolsProtocolEventReceiver**) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE Stop() override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE add_NewWindowRequested(ICoreWebView2NewWindowRequestedEventHandler* handler,
                                                   EventRegistrationToken* token) override {
    return subscribe(new_window_, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_NewWindowRequested(EventRegistrationToken) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE add_DocumentTitleChanged(ICoreWebView2DocumentTitleChangedEventHandler*,
                                                     EventRegistrationToken*) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_DocumentTitleChanged(EventRegistrationToken) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE AddHostObjectToScript(LPCWSTR, VARIANT*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE RemoveHostObjectFromScript(LPCWSTR) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE OpenDevToolsWindow() override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE add_ContainsFullScreenElementChanged(
      ICoreWebView2ContainsFullScreenElementChangedEventHandler*, EventRegistrationToken*) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_ContainsFullScreenElementChanged(EventRegistrationToken) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE get_ContainsFullScreenElement(BOOL*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE add_WebResourceRequested(ICoreWebView2WebResourceRequestedEventHandler* handler,
                                                     EventRegistrationToken* token) override {
    return subscribe(resource_requested_, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_WebResourceRequested(EventRegistrationToken) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE AddWebResourceRequestedFilter(const LPCWSTR uri,
                                                          const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) override;
  HRESULT STDMETHODCALLTYPE RemoveWebResourceRequestedFilter(const LPCWSTR,
                                                             const COREWEBVIEW2_WEB_RESOURCE_CONTEXT) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE add_WindowCloseRequested(ICoreWebView2WindowCloseRequestedEventHandler* handler,
                                                     EventRegistrationToken* token) override {
    return subscribe(close_requested_, handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_WindowCloseRequested(EventRegistrationToken) override {
    return not_implemented(__func__);
  }

 private:
  template <typename H>
  HRESULT subscribe(std::vector<ComRef<H>>& list, H* handler, EventRegistrationToken* token) {
    if (handler == nullptr || token == nullptr) return E_POINTER;
    list.push_back(ComRef<H>::share(handler));
    token->value = ++subscriptions_;
    return S_OK;
  }

  int environment_;
  bool closed_ = false;
  ComRef<Settings> settings_;
  std::vector<std::string> filters_;
  std::vector<std::string> scripts_;
  int scripts_completed_ = 0;
  std::int64_t subscriptions_ = 0;
  std::vector<ComRef<ICoreWebView2NavigationStartingEventHandler>> top_navigation_;
  std::vector<ComRef<ICoreWebView2NavigationStartingEventHandler>> frame_navigation_;
  std::vector<ComRef<ICoreWebView2WebResourceRequestedEventHandler>> resource_requested_;
  std::vector<ComRef<ICoreWebView2WebMessageReceivedEventHandler>> web_message_;
  std::vector<ComRef<ICoreWebView2NewWindowRequestedEventHandler>> new_window_;
  std::vector<ComRef<ICoreWebView2WindowCloseRequestedEventHandler>> close_requested_;
  std::vector<ComRef<ICoreWebView2ProcessFailedEventHandler>> process_failed_;
};

class Controller final : public ComObject<ICoreWebView2Controller> {
 public:
  Controller(HWND parent, int environment);

  HWND parent() const { return parent_; }
  WebView& web_view() const { return *web_view_.get(); }
  RECT bounds() const { return bounds_; }
  bool visible() const { return visible_; }

  HRESULT STDMETHODCALLTYPE get_IsVisible(BOOL*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE put_IsVisible(BOOL visible) override;
  HRESULT STDMETHODCALLTYPE get_Bounds(RECT*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE put_Bounds(RECT bounds) override;
  HRESULT STDMETHODCALLTYPE get_ZoomFactor(double*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE put_ZoomFactor(double) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE add_ZoomFactorChanged(ICoreWebView2ZoomFactorChangedEventHandler*,
                                                  EventRegistrationToken*) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_ZoomFactorChanged(EventRegistrationToken) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE SetBoundsAndZoomFactor(RECT, double) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON reason) override;
  HRESULT STDMETHODCALLTYPE add_MoveFocusRequested(ICoreWebView2MoveFocusRequestedEventHandler*,
                                                   EventRegistrationToken*) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_MoveFocusRequested(EventRegistrationToken) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE add_GotFocus(ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_GotFocus(EventRegistrationToken) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE add_LostFocus(ICoreWebView2FocusChangedEventHandler*, EventRegistrationToken*) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_LostFocus(EventRegistrationToken) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE add_AcceleratorKeyPressed(ICoreWebView2AcceleratorKeyPressedEventHandler*,
                                                      EventRegistrationToken*) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE remove_AcceleratorKeyPressed(EventRegistrationToken) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE get_ParentWindow(HWND*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE put_ParentWindow(HWND) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE NotifyParentWindowPositionChanged() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Close() override;
  HRESULT STDMETHODCALLTYPE get_CoreWebView2(ICoreWebView2** web_view) override;

 private:
  HWND parent_;
  ComRef<WebView> web_view_;
  RECT bounds_{};
  bool visible_ = false;
  bool closed_ = false;
};

}  // namespace glyphery::standin
