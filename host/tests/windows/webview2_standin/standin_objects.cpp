#include "standin_objects.h"

#include "standin_stage.h"

namespace glyphery::standin {
namespace {

// The event arguments, each answering what the program's handlers ask of them.

class Request final : public ComObject<ICoreWebView2WebResourceRequest> {
 public:
  explicit Request(std::string uri) : ComObject(IID_ICoreWebView2WebResourceRequest), uri_(std::move(uri)) {}
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    if (Stage::get().inject_failure("get_Uri")) return E_FAIL;
    return hand_out(uri_, uri);
  }
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE get_Content(IStream**) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders**) override {
    return not_implemented(__func__);
  }

 private:
  std::string uri_;
};

class ResourceRequestedArgs final : public ComObject<ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  explicit ResourceRequestedArgs(std::string uri)
      : ComObject(IID_ICoreWebView2WebResourceRequestedEventArgs), uri_(std::move(uri)) {}
  ComRef<ICoreWebView2WebResourceResponse>& response() { return response_; }

  HRESULT STDMETHODCALLTYPE get_Request(ICoreWebView2WebResourceRequest** request) override {
    if (request == nullptr) return E_POINTER;
    if (Stage::get().inject_failure("get_Request")) return E_FAIL;
    *request = new Request(uri_);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Response(ICoreWebView2WebResourceResponse**) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE put_Response(ICoreWebView2WebResourceResponse* response) override {
    if (Stage::get().inject_failure("put_Response")) return E_FAIL;
    if (Response::ours(response) == nullptr) return E_INVALIDARG;  // as the runtime refuses a foreign object
    response_ = ComRef<ICoreWebView2WebResourceResponse>::share(response);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE get_ResourceContext(COREWEBVIEW2_WEB_RESOURCE_CONTEXT*) override {
    return not_implemented(__func__);
  }

 private:
  std::string uri_;
  ComRef<ICoreWebView2WebResourceResponse> response_;
};

class WebMessageArgs final : public ComObject<ICoreWebView2WebMessageReceivedEventArgs> {
 public:
  WebMessageArgs(std::string source, std::string text, bool as_string)
      : ComObject(IID_ICoreWebView2WebMessageReceivedEventArgs),
        source_(std::move(source)),
        text_(std::move(text)),
        as_string_(as_string) {}
  HRESULT STDMETHODCALLTYPE get_Source(LPWSTR* value) override { return hand_out(source_, value); }
  HRESULT STDMETHODCALLTYPE get_WebMessageAsJson(LPWSTR*) override { return not_implemented(__func__); }
  // As the runtime: a message posted as anything but a string has no string form.
  HRESULT STDMETHODCALLTYPE TryGetWebMessageAsString(LPWSTR* value) override {
    if (!as_string_) {
      if (value != nullptr) *value = nullptr;
      return E_INVALIDARG;
    }
    return hand_out(text_, value);
  }

 private:
  std::string source_;
  std::string text_;
  bool as_string_;
};

class NavigationArgs final : public ComObject<ICoreWebView2NavigationStartingEventArgs> {
 public:
  explicit NavigationArgs(std::string uri)
      : ComObject(IID_ICoreWebView2NavigationStartingEventArgs), uri_(std::move(uri)) {}
  bool cancelled() const { return cancel_; }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return hand_out(uri_, uri); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE get_IsRedirected(BOOL*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE get_RequestHeaders(ICoreWebView2HttpRequestHeaders**) override {
    return not_implemented(__func__);
  }
  HRESULT STDMETHODCALLTYPE get_Cancel(BOOL*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE put_Cancel(BOOL cancel) override {
    cancel_ = cancel != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NavigationId(UINT64*) override { return not_implemented(__func__); }

 private:
  std::string uri_;
  bool cancel_ = false;
};

class NewWindowArgs final : public ComObject<ICoreWebView2NewWindowRequestedEventArgs> {
 public:
  explicit NewWindowArgs(std::string uri)
      : ComObject(IID_ICoreWebView2NewWindowRequestedEventArgs), uri_(std::move(uri)) {}
  const NewWindowOutcome& outcome() const { return outcome_; }
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override { return hand_out(uri_, uri); }
  HRESULT STDMETHODCALLTYPE put_NewWindow(ICoreWebView2*) override {
    outcome_.new_window_set = true;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_NewWindow(ICoreWebView2**) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE put_Handled(BOOL handled) override {
    outcome_.handled = handled != FALSE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Handled(BOOL*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE get_IsUserInitiated(BOOL*) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE GetDeferral(ICoreWebView2Deferral**) override { return not_implemented(__func__); }
  HRESULT STDMETHODCALLTYPE get_WindowFeatures(ICoreWebView2WindowFeatures**) override {
    return not_implemented(__func__);
  }

 private:
  std::string uri_;
  NewWindowOutcome outcome_;
};

class ProcessFailedArgs final : public ComObject<ICoreWebView2ProcessFailedEventArgs> {
 public:
  explicit ProcessFailedArgs(COREWEBVIEW2_PROCESS_FAILED_KIND kind)
      : ComObject(IID_ICoreWebView2ProcessFailedEventArgs), kind_(kind) {}
  HRESULT STDMETHODCALLTYPE get_ProcessFailedKind(COREWEBVIEW2_PROCESS_FAILED_KIND* kind) override {
    if (kind == nullptr) return E_POINTER;
    *kind = kind_;
    return S_OK;
  }

 private:
  COREWEBVIEW2_PROCESS_FAILED_KIND kind_;
};

// `pattern` with "*" matching any run of characters, as WebView2's filters do.
bool wildcard_match(const std::string& pattern, const std::string& text) {
  std::size_t p = 0, t = 0, star = std::string::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

// --- Environment ---------------------------------------------------------------------------

HRESULT Environment::CreateCoreWebView2Controller(HWND parentWindow,
                                                  ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  if (handler == nullptr) return E_POINTER;
  Stage::get().log({{"event", "create_controller"},
                    {"environment", number_},
                    {"parent_is_window", IsWindow(parentWindow) != FALSE}});
  auto held = ComRef<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>::share(handler);
  const int environment = number_;
  Stage::get().post([held = std::make_shared<decltype(held)>(std::move(held)), parentWindow, environment] {
    ComRef<Controller> controller(new Controller(parentWindow, environment));
    Stage::get().controller_created(*controller.get());
    (*held)->Invoke(S_OK, controller.get());
  });
  return S_OK;
}

HRESULT Environment::CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase, LPCWSTR headers,
                                               ICoreWebView2WebResourceResponse** response) {
  if (response == nullptr) return E_POINTER;
  *response = nullptr;
  if (Stage::get().inject_failure("CreateWebResourceResponse")) return E_FAIL;
  *response = new Response(content, statusCode, utf8_of(reasonPhrase), utf8_of(headers));
  return S_OK;
}

// --- Response ------------------------------------------------------------------------------

Response::Response(IStream* content, int status, std::string reason, std::string headers)
    : ComObject(IID_ICoreWebView2WebResourceResponse),
      content_(ComRef<IStream>::share(content)),
      status_(status),
      reason_(std::move(reason)),
      headers_(std::move(headers)) {
  Stage::get().responses().insert(static_cast<ICoreWebView2WebResourceResponse*>(this));
}

Response::~Response() { Stage::get().responses().erase(static_cast<ICoreWebView2WebResourceResponse*>(this)); }

Response* Response::ours(ICoreWebView2WebResourceResponse* response) {
  if (response == nullptr || !Stage::get().responses().contains(response)) return nullptr;
  return static_cast<Response*>(response);
}

std::optional<std::string> Response::body() const {
  if (!content_) return std::string();
  LARGE_INTEGER start{};
  if (FAILED(content_->Seek(start, STREAM_SEEK_SET, nullptr))) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ULONG got = 0;
    const HRESULT read = content_->Read(buffer, sizeof buffer, &got);
    if (FAILED(read)) return std::nullopt;
    bytes.append(buffer, got);
    if (read == S_FALSE || got == 0) return bytes;
  }
}

// --- WebView -------------------------------------------------------------------------------

WebView::WebView(int environment)
    : ComObject(IID_ICoreWebView2), environment_(environment), settings_(new Settings()) {}

bool WebView::filtered(const std::string& uri) const {
  for (const auto& filter : filters_) {
    if (wildcard_match(filter, uri)) return true;
  }
  return false;
}

HRESULT WebView::get_Settings(ICoreWebView2Settings** settings) {
  if (settings == nullptr) return E_POINTER;
  settings_->AddRef();
  *settings = settings_.get();
  return S_OK;
}

HRESULT WebView::Navigate(LPCWSTR uri) {
  if (closed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  Stage::get().navigated(*this, utf8_of(uri));
  return S_OK;
}

HRESULT WebView::AddScriptToExecuteOnDocumentCreated(
    LPCWSTR javaScript, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) {
  if (javaScript == nullptr) return E_POINTER;
  scripts_.push_back(utf8_of(javaScript));
  Stage::get().log({{"event", "script_added"}, {"environment", environment_}});
  // The runtime answers later, from the message loop; only then is the script in place.
  auto held = std::make_shared<ComRef<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>>(
      ComRef<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>::share(handler));
  ComRef<WebView> self = ComRef<WebView>::share(this);
  Stage::get().post([held, self = std::make_shared<ComRef<WebView>>(std::move(self))] {
    ++(*self)->scripts_completed_;
    if (*held) (*held)->Invoke(S_OK, L"standin-script");
  });
  return S_OK;
}

HRESULT WebView::ExecuteScript(LPCWSTR javaScript, ICoreWebView2ExecuteScriptCompletedHandler* handler) {
  Stage::get().script_executed(*this, utf8_of(javaScript));
  auto held = std::make_shared<ComRef<ICoreWebView2ExecuteScriptCompletedHandler>>(
      ComRef<ICoreWebView2ExecuteScriptCompletedHandler>::share(handler));
  Stage::get().post([held] {
    if (*held) (*held)->Invoke(S_OK, L"null");
  });
  return S_OK;
}

HRESULT WebView::PostWebMessageAsJson(LPCWSTR webMessageAsJson) {
  if (webMessageAsJson == nullptr) return E_POINTER;
  if (closed_) return HRESULT_FROM_WIN32(ERROR_INVALID_STATE);
  Stage::get().reply_posted(*this, utf8_of(webMessageAsJson));
  return S_OK;
}

HRESULT WebView::AddWebResourceRequestedFilter(const LPCWSTR uri, const COREWEBVIEW2_WEB_RESOURCE_CONTEXT context) {
  if (uri == nullptr) return E_POINTER;
  filters_.push_back(utf8_of(uri));
  Stage::get().log({{"event", "filter_added"},
                    {"uri", utf8_of(uri)},
                    {"all_contexts", context == COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL}});
  return S_OK;
}

NavigationOutcome WebView::raise_navigation(const std::string& uri, bool top_frame) {
  ComRef<NavigationArgs> args(new NavigationArgs(uri));
  for (auto& handler : top_frame ? top_navigation_ : frame_navigation_) handler->Invoke(this, args.get());
  return {args->cancelled()};
}

ComRef<ICoreWebView2WebResourceResponse> WebView::raise_resource_request(const std::string& uri) {
  ComRef<ResourceRequestedArgs> args(new ResourceRequestedArgs(uri));
  for (auto& handler : resource_requested_) handler->Invoke(this, args.get());
  return std::move(args->response());
}

void WebView::raise_web_message(const std::string& source, const std::string& text, bool as_string) {
  ComRef<WebMessageArgs> args(new WebMessageArgs(source, text, as_string));
  for (auto& handler : web_message_) handler->Invoke(this, args.get());
}

NewWindowOutcome WebView::raise_new_window(const std::string& uri) {
  ComRef<NewWindowArgs> args(new NewWindowArgs(uri));
  for (auto& handler : new_window_) handler->Invoke(this, args.get());
  return args->outcome();
}

void WebView::raise_process_failed(COREWEBVIEW2_PROCESS_FAILED_KIND kind) {
  ComRef<ProcessFailedArgs> args(new ProcessFailedArgs(kind));
  // A handler may let go of this web view (a new one replaces it): it is kept for the loop.
  ComRef<WebView> self = ComRef<WebView>::share(this);
  for (auto& handler : process_failed_) handler->Invoke(this, args.get());
}

void WebView::raise_window_close_requested() {
  for (auto& handler : close_requested_) handler->Invoke(this, nullptr);
}

// --- Controller ----------------------------------------------------------------------------

Controller::Controller(HWND parent, int environment)
    : ComObject(IID_ICoreWebView2Controller), parent_(parent), web_view_(new WebView(environment)) {}

HRESULT Controller::put_IsVisible(BOOL visible) {
  visible_ = visible != FALSE;
  Stage::get().log({{"event", "visible"}, {"environment", web_view_->environment()}, {"value", visible_}});
  return S_OK;
}

HRESULT Controller::put_Bounds(RECT bounds) {
  bounds_ = bounds;
  return S_OK;
}

HRESULT Controller::MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON) { return closed_ ? E_FAIL : S_OK; }

HRESULT Controller::Close() {
  if (closed_) return S_OK;
  closed_ = true;
  web_view_->close();
  Stage::get().controller_closed(*this);
  return S_OK;
}

HRESULT Controller::get_CoreWebView2(ICoreWebView2** web_view) {
  if (web_view == nullptr) return E_POINTER;
  web_view_->AddRef();
  *web_view = web_view_.get();
  return S_OK;
}

}  // namespace glyphery::standin
