/*
 * Answers HTTP requests for two resources, a webhook that decorates text and an update check.
 * handle picks the resource by path, refuses unknown paths and methods, passes the rest to webhook
 * or update_check and lets grant_origin add the cross-origin headers last. Preflight answers leave
 * early with headers of their own. The webhook reports failures through the HTTP status, the
 * update check through a code inside a 200 body.
 */
#include "service_router.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "characters.h"
#include "core/text/utf8.h"
#include "decorator.h"

namespace glyphery::services {

using Json = nlohmann::json;

namespace {

constexpr std::string_view kWebhookPrefix = "/webhook/";
constexpr std::string_view kUpdatePath = "/desktop/app/update";

HttpResponse json_response(int status, const Json& body) {
  HttpResponse response;
  response.status = status;
  // Replacing rather than throwing: a body must always go out, whatever bytes a client sent.
  response.body = body.dump(-1, ' ', false, Json::error_handler_t::replace);
  response.headers = {{"Content-Type", "application/json; charset=utf-8"},
                      {"Cache-Control", "no-store"},
                      {"X-Content-Type-Options", "nosniff"}};
  return response;
}

HttpResponse error_response(int status, const std::string& error, const std::string& message) {
  return json_response(status, Json{{"error", error}, {"message", message}});
}

// The update service reports every outcome in its envelope with status 200, so the interface
// can show `msg`.
HttpResponse envelope(int code, const std::string& msg, Json data = nullptr) {
  return json_response(200, Json{{"code", code}, {"msg", msg}, {"data", std::move(data)}});
}

// Only these four ASCII characters count, so a text of full-width spaces is not blank.
bool is_blank(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

}  // namespace

bool is_uuid_text(const std::string& text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!std::isxdigit(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

// The lexicon is kept by reference and must outlive the router.
ServiceRouter::ServiceRouter(ServiceSettings settings, const EmojiLexicon& lexicon, ReleaseCatalog releases)
    : settings_(std::move(settings)), lexicon_(lexicon), releases_(std::move(releases)) {
  // Lower-cased once here because handle compares it with the lower-cased path; an upper-case
  // setting would otherwise match no request.
  settings_.webhook_uuid = ascii_lower(settings_.webhook_uuid);
}

HttpResponse ServiceRouter::handle(const HttpRequest& request) const {
  const std::string_view path = request.path;
  const bool is_webhook = path.starts_with(kWebhookPrefix);
  const bool is_update = path == kUpdatePath;

  HttpResponse response;
  // The identifier is checked before the method, so an unknown webhook gets 404 even for OPTIONS
  // or POST. Everything after the prefix must match, so a trailing "/x" fails.
  if (is_webhook && ascii_lower(path.substr(kWebhookPrefix.size())) != settings_.webhook_uuid) {
    response = error_response(404, "unknown_webhook", "no webhook with this identifier");
  } else if (!is_webhook && !is_update) {
    response = error_response(404, "not_found", "no such resource");
  } else if (request.method == "OPTIONS") {
    // Returned directly: preflight sets its own origin headers, and grant_origin would append a
    // second Vary.
    return preflight(request);
  } else if (request.method != "GET") {
    response = error_response(405, "method_not_allowed", "use GET");
    response.headers.emplace_back("Allow", "GET, OPTIONS");
  } else {
    response = is_webhook ? webhook(request) : update_check(request);
  }
  // Runs for error responses too, so the app may read their bodies.
  grant_origin(request, response);
  return response;
}

// The text is decoded only to validate it and count its characters; decorate gets the original
// bytes. Length is tested before blankness, so 10001 spaces give 413, not 400.
HttpResponse ServiceRouter::webhook(const HttpRequest& request) const {
  const std::optional<std::string> text = request.query_value("text");
  if (!text || text->empty()) return error_response(400, "missing_text", "the query parameter \"text\" is required");
  const auto points = decode_utf8(*text);
  if (!points) return error_response(400, "invalid_text", "the text is not valid UTF-8");
  if (points->size() > kMaxTextCharacters)
    return error_response(413, "text_too_long", "the text is longer than 10000 characters");
  if (is_blank(*text)) return error_response(400, "missing_text", "the text is empty");
  return json_response(200, Json{{"output", decorate(*text, lexicon_).text}});
}

HttpResponse ServiceRouter::update_check(const HttpRequest& request) const {
  const std::optional<std::string> version_text = request.query_value("version");
  if (!version_text || version_text->empty()) return envelope(1, "缺少参数 version");
  const auto current = parse_version(*version_text);
  if (!current) return envelope(1, "参数 version 格式不正确，应为 x.y.z");

  // Catalogue names keep the spelling of the file, so only lower-case ones can be matched directly
  // here. A missing platform is looked up as the empty name and ends at the fallback unless the
  // file lists that name.
  const std::string platform = ascii_lower(request.query_value("platform").value_or(""));
  const Release* release = releases_.find(platform);
  if (!release) return envelope(2, "暂无该平台的版本信息");

  const bool has_update = compare_versions(release->version, *current) > 0;
  return envelope(0, "ok",
                  Json{{"hasUpdate", has_update},
                       {"currentVersion", *version_text},
                       {"latestVersion", release->version_text},
                       {"releaseNotes", release->release_notes},
                       {"downloadUrl", release->download_url}});
}

HttpResponse ServiceRouter::preflight(const HttpRequest& request) const {
  if (request.header("origin") != settings_.allow_origin)
    return error_response(403, "origin_not_allowed", "cross-origin requests are answered for the app only");
  HttpResponse response;
  response.status = 204;
  response.headers = {{"Access-Control-Allow-Origin", settings_.allow_origin},
                      {"Access-Control-Allow-Methods", "GET, OPTIONS"},
                      {"Access-Control-Allow-Headers", "Content-Type"},
                      {"Access-Control-Max-Age", "600"},
                      {"Vary", "Origin"}};
  return response;
}

void ServiceRouter::grant_origin(const HttpRequest& request, HttpResponse& response) const {
  // Caches must not hand one origin's answer to another.
  response.headers.emplace_back("Vary", "Origin");
  // The comparison is exact. Other origins still get their answer, just without the header that
  // lets a browser page read it.
  if (request.header("origin") == settings_.allow_origin)
    response.headers.emplace_back("Access-Control-Allow-Origin", settings_.allow_origin);
}

}  // namespace glyphery::services
