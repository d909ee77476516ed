/*
 * Turns plain values (URIs, message text, failure codes) into the answers, verdicts and strings
 * the web view's window acts on. One origin test, is_interface_document, underlies asset serving,
 * navigation and new windows, so these agree on what counts as the interface. Channel traffic
 * passes through twice: web_message_call_id takes the id out of a raw message, and
 * encode_web_reply puts it back beside the reply. The functions keep no state between calls.
 */
#include "platform/win32/webview2_policy.h"

#include <cstdio>

#include "core/channel/channel_sender.h"
#include "core/channel/json_nesting.h"
#include "core/links/external_url.h"
#include "core/shell/app_description.h"
#include "webview2_channel_script.h"

namespace glyphery::platform::webview2 {

InterfaceResponse answer_interface_request(std::span<const AssetEntry> table, std::string_view uri) {
  if (!is_interface_document(uri)) return {403, "Forbidden", "", ""};
  std::string_view path = uri.substr(kInterfaceOrigin.size());
  // A URI that is just the origin, with no trailing slash, leaves nothing after substr and is
  // served as the root.
  if (path.empty()) path = "/";
  AssetResponse asset = serve_asset(table, path);
  return {200, "OK", std::move(asset.content_type), std::move(asset.body)};
}

std::string response_headers(const InterfaceResponse& response) {
  if (response.content_type.empty()) return "";
  return "Content-Type: " + response.content_type;
}

InterfaceResponse server_error_response() { return {500, "Internal Server Error", "", ""}; }

bool is_interface_document(std::string_view uri) { return is_uri_of_origin(uri, kInterfaceOrigin); }

bool channel_message_from_interface(std::string_view source) {
  return is_interface_sender({.top_frame = true, .document_uri = source}, kInterfaceOrigin);
}

bool navigation_allowed(std::string_view uri, Frame frame) {
  if (is_interface_document(uri)) return true;
  // The comparison is exact: a child frame asking for "about:blank#x" is refused, as is a top
  // frame asking for "about:blank".
  return frame == Frame::child && (uri == "about:blank" || uri == "about:srcdoc");
}

NewWindow decide_new_window(std::string_view uri) {
  if (has_web_address_prefix(uri) && !is_interface_document(uri)) return NewWindow::open_in_browser;
  return NewWindow::ignore;
}

ProcessRecovery recovery_for_process_failure(int kind) {
  if (kind == kBrowserProcessExited) return ProcessRecovery::recreate_web_view;
  if (kind == kRenderProcessExited) return ProcessRecovery::reload_interface;
  return ProcessRecovery::none;
}

SetupFailure on_web_view_setup_failure(WebViewSetup which) {
  return which == WebViewSetup::first ? SetupFailure::end_run : SetupFailure::show_notice;
}

std::optional<std::string> web_message_call_id(std::string_view raw) {
  // Checked on the raw text, so a message nested too deeply is never built into a Json tree.
  if (json_nesting_exceeds(raw)) return std::nullopt;
  // With exceptions off, malformed text yields a discarded value, which fails the is_object test
  // below.
  const Json message = Json::parse(raw, nullptr, /*allow_exceptions=*/false);
  if (!message.is_object()) return std::nullopt;
  const auto id = message.find("id");
  if (id == message.end() || !id->is_string()) return std::nullopt;
  const auto& text = id->get_ref<const std::string&>();
  // The length is in bytes after JSON unescaping: 128 passes, 129 does not.
  if (text.empty() || text.size() > kMaxCallIdLength) return std::nullopt;
  return text;
}

std::string encode_web_reply(std::string_view id, std::string_view encoded_reply) {
  Json reply = Json::parse(encoded_reply, nullptr, /*allow_exceptions=*/false);
  // The substitute keeps the id answerable even when the reply does not parse.
  if (reply.is_discarded()) reply = {{"ok", false}, {"value", "malformed_reply"}};
  const Json message = {{"id", std::string(id)}, {"reply", std::move(reply)}};
  // Invalid UTF-8 becomes U+FFFD here; the default handler would throw.
  return message.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string channel_script(std::string_view token) {
  // The trailing semicolon must go for the argument list to call the source's expression: "(f);\n"
  // becomes "(f)(window, ...);\n". Json's dump quotes and escapes both strings as script literals.
  std::string script(kChannelScriptSource);
  while (!script.empty() && (script.back() == '\n' || script.back() == ' ' || script.back() == ';')) script.pop_back();
  return script + "(window, " + Json(std::string(token)).dump() + ", " + Json(std::string(kInterfaceOrigin)).dump() +
         ");\n";
}

std::string describe_environment_failure(std::uint32_t code, std::string_view description) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
  if (code == kRuntimeNotFound) {
    return "the Microsoft Edge WebView2 Runtime is not installed (" + std::string(hex) +
           "); install it from https://go.microsoft.com/fwlink/p/?LinkId=2124703";
  }
  return "the WebView2 environment could not be created: " + std::string(description) + " (" + hex + ")";
}

}  // namespace glyphery::platform::webview2
